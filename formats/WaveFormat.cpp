/*
 * Builds PCM format records with consistent derived sizes.
 */
#include "formats/WaveFormat.h"

namespace tw {

WAVEFORMATEX MakePcmFormat(std::uint32_t sampleRate, std::uint16_t channels,
                           std::uint16_t bitsPerSample) {
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = sampleRate;
    f.wBitsPerSample = bitsPerSample;
    // Bits round up to whole bytes: 12-bit stereo gives 2 * 2 = 4 bytes per block.
    f.nBlockAlign = static_cast<std::uint16_t>(channels * ((bitsPerSample + 7) / 8));
    f.nAvgBytesPerSec = sampleRate * f.nBlockAlign;
    f.cbSize = 0;
    return f;
}

}  // namespace tw
