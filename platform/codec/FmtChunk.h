#pragma once
// The fmt chunk libavformat's WAV writer produces for an opened encoder, captured in memory.
// Internal to platform/codec.

#include "platform/codec/FfmpegHandles.h"
#include "platform/codec/FormatRecord.h"

namespace tw::codec {

// False when the writer fails or its fmt chunk does not fit into a record.
bool CaptureFmtChunk(const AVCodecContext& encoder, FormatRecord& record);

}  // namespace tw::codec
