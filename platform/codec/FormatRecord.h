#pragma once
// The bytes of one audio format as the codec manager hands them out and takes them in: a
// WAVEFORMATEX (18 bytes, little-endian) followed by cbSize format-specific bytes, at most
// 218 bytes in all. The codec manager works on bytes so that it does not depend on the
// program's own record type; the program's WAVEFORMATEX_EXT has exactly this layout.
//
// Records from outside (settings files, named-format files, WAV files) are read only through
// ParseFormat, which refuses anything that is not a usable format and never reads past the
// bytes it was given. Any thread may call these functions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tw::codec {

inline constexpr std::size_t kFormatHeaderBytes = 18;
inline constexpr std::size_t kFormatExtraMax = 200;
inline constexpr std::size_t kFormatRecordMax = kFormatHeaderBytes + kFormatExtraMax;
inline constexpr std::uint16_t kTagPcm = 1;

// The decoded header fields of a record.
struct FormatFields {
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraBytes = 0;  // cbSize
};

// One format's bytes: 18 + cbSize of them are meaningful, the rest of the array is zero.
struct FormatRecord {
    std::array<std::uint8_t, kFormatRecordMax> bytes{};
    std::size_t byteCount = 0;

    std::span<const std::uint8_t> View() const { return {bytes.data(), byteCount}; }
    std::span<const std::uint8_t> Extra() const {
        return {bytes.data() + kFormatHeaderBytes, byteCount - kFormatHeaderBytes};
    }
    FormatFields Fields() const;
    bool operator==(const FormatRecord& other) const;
};

// Reads the header of a record of `bytes.size()` bytes. Refused (nullopt): fewer than 18 bytes,
// a cbSize above 200 or beyond the bytes given, a format tag, rate, channel count or block
// align of 0, and PCM with bits other than 8 or 16 or a block align that does not match.
std::optional<FormatFields> ParseFormat(std::span<const std::uint8_t> bytes);

// The same check, then a copy of the 18 + cbSize meaningful bytes (PCM: cbSize forced to 0).
std::optional<FormatRecord> ReadFormatRecord(std::span<const std::uint8_t> bytes);

// Builds the record of a plain PCM format.
FormatRecord MakePcmRecord(std::uint32_t sampleRate, std::uint16_t channels,
                           std::uint16_t bitsPerSample);

}  // namespace tw::codec
