#pragma once
// The format records: WAVEFORMATEX (18 bytes, the capture format and the head of every
// output format) and WAVEFORMATEX_EXT (218 bytes, the output format as stored in the settings
// file and written into the WAV header). Both are laid out byte for byte as on disk,
// little-endian, without padding.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tw {

inline constexpr std::uint16_t WAVE_FORMAT_PCM = 1;
inline constexpr std::size_t kWaveFormatExSize = 18;
inline constexpr std::size_t kWaveFormatExtraMax = 200;
inline constexpr std::size_t kWaveFormatExtSize = kWaveFormatExSize + kWaveFormatExtraMax;

#pragma pack(push, 1)
struct WAVEFORMATEX {
    std::uint16_t wFormatTag = 0;  // 0 = no format chosen, 1 = PCM
    std::uint16_t nChannels = 0;
    std::uint32_t nSamplesPerSec = 0;
    std::uint32_t nAvgBytesPerSec = 0;
    std::uint16_t nBlockAlign = 0;
    std::uint16_t wBitsPerSample = 0;
    std::uint16_t cbSize = 0;  // format-specific bytes that follow; 0 for PCM
};

struct WAVEFORMATEX_EXT {
    WAVEFORMATEX format;
    std::uint8_t extra[kWaveFormatExtraMax] = {};  // cbSize bytes, then zeros
};
#pragma pack(pop)

static_assert(sizeof(WAVEFORMATEX) == kWaveFormatExSize);
static_assert(sizeof(WAVEFORMATEX_EXT) == kWaveFormatExtSize);
static_assert(std::endian::native == std::endian::little, "records are stored as laid out");

// A PCM WAVEFORMATEX with the derived fields filled in.
WAVEFORMATEX MakePcmFormat(std::uint32_t sampleRate, std::uint16_t channels,
                           std::uint16_t bitsPerSample);

}  // namespace tw
