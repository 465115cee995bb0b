#pragma once
// The program's conversion worker for the main window: the engine's conversion thread.
// User-interface thread only, like ConverterPort.

#include <memory>

#include "ui/ConverterPort.h"

namespace tw {

struct CBufferRing;

std::unique_ptr<ConverterPort> MakeConvertThreadPort(CBufferRing* ring);

}  // namespace tw
