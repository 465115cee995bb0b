#pragma once
// What one recording converts: the capture format the input delivers and the output format
// the file is written in. The main window makes this value from its format services at each
// start and hands it to the conversion worker, which keeps its own copy for the whole
// recording, so nothing the window chooses meanwhile reaches a running conversion.
// (The codec driver's settings are read from their own file when the stream opens.)

#include "formats/WaveFormat.h"

namespace tw {

struct ConversionFormats {
    // The records are packed: each aligned, so that their fields may be read in place.
    alignas(8) WAVEFORMATEX capture{};
    alignas(8) WAVEFORMATEX_EXT output{};
};

}  // namespace tw
