#pragma once
// How one format is produced: the encoder and the parameters it is opened with. Internal to
// platform/codec (shared by the manager, the stream and the fmt chunk writer).

#include <cstdint>
#include <string>

#include "platform/codec/FfmpegHandles.h"
#include "platform/codec/StreamMode.h"

namespace tw::codec {

enum class DriverKind { Pcm, Adpcm, Gsm, G711, Mp3, Mp2, Generic };

struct EncoderSetup {
    const AVCodec* encoder = nullptr;
    DriverKind kind = DriverKind::Generic;
    int sampleRate = 0;
    int channels = 0;
    std::int64_t bitRate = 0;  // bit/s; 0 for formats without one
    int blockBytes = 0;        // ADPCM block size; 0 otherwise
};

// Fills ctx from setup for the given mode (fast or quality settings of this encoder).
void ConfigureEncoder(AVCodecContext& ctx, const EncoderSetup& setup, StreamMode mode);

// The sample format fed to the encoder: 16-bit where it takes it, else its first one.
AVSampleFormat PreferredSampleFormat(const AVCodec& encoder);

}  // namespace tw::codec
