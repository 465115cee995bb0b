#pragma once
// What one recording converts: the capture format the input delivers and the output format
// the file is written in. The main window makes this value from its format services at each
// start and hands it to the conversion worker, which keeps its own copy for the whole
// recording, so nothing the window chooses meanwhile reaches a running conversion.
// (The codec driver's settings are read from their own file when the stream opens.)

#include "formats/WaveFormat.h"

namespace tw {

struct ConversionFormats {
    WAVEFORMATEX capture{};
    WAVEFORMATEX_EXT output{};
};

}  // namespace tw
