#pragma once
// The program's conversion worker for the main window: the engine's conversion thread, with
// the codec manager's Qt windows (format chooser, driver about box and settings) attached.
// User-interface thread only, like ConverterPort.

#include <memory>

#include "ui/ConverterPort.h"

namespace tw {

struct CBufferRing;
namespace codec {
class CodecDialogs;
}

// `dialogs`: the chooser and driver windows; null: the codec manager's Qt windows. It must
// outlive the port.
std::unique_ptr<ConverterPort> MakeConvertThreadPort(CBufferRing* ring,
                                                     codec::CodecDialogs* dialogs = nullptr);

}  // namespace tw
