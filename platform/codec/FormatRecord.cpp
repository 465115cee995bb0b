/*
 * Converts between little-endian format bytes and decoded fields one byte at a time, so host byte
 * order and alignment play no part. ParseFormat is the gate for input: ReadFormatRecord copies
 * only what it accepted and takes the length from its fields. Decode checks nothing itself and
 * needs 18 readable bytes, which the record's fixed array and ParseFormat's size test provide.
 */
#include "platform/codec/FormatRecord.h"

#include <algorithm>
#include <cstring>

namespace tw::codec {
namespace {

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

FormatFields Decode(const std::uint8_t* p) {
    FormatFields f;
    f.tag = Le16(p);
    f.channels = Le16(p + 2);
    f.sampleRate = Le32(p + 4);
    f.avgBytesPerSec = Le32(p + 8);
    f.blockAlign = Le16(p + 12);
    f.bitsPerSample = Le16(p + 14);
    f.extraBytes = Le16(p + 16);
    return f;
}

}  // namespace

FormatFields FormatRecord::Fields() const { return Decode(bytes.data()); }

// Bytes past byteCount do not take part; the counts are compared first, so both ranges have the
// same length.
bool FormatRecord::operator==(const FormatRecord& other) const {
    return byteCount == other.byteCount &&
           std::equal(bytes.begin(), bytes.begin() + byteCount, other.bytes.begin());
}

std::optional<FormatFields> ParseFormat(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kFormatHeaderBytes) return std::nullopt;
    FormatFields f = Decode(bytes.data());
    if (f.tag == 0 || f.channels == 0 || f.sampleRate == 0 || f.blockAlign == 0)
        return std::nullopt;
    if (f.tag == kTagPcm) {
        // PCM carries no extra bytes, whatever cbSize says.
        if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return std::nullopt;
        // For 16-bit stereo the block align has to be 2 * 2 = 4.
        if (f.blockAlign != f.channels * (f.bitsPerSample / 8)) return std::nullopt;
        f.extraBytes = 0;
        return f;
    }
    // A cbSize of 32 needs 18 + 32 = 50 input bytes; input beyond those is accepted and ignored.
    if (f.extraBytes > kFormatExtraMax || kFormatHeaderBytes + f.extraBytes > bytes.size())
        return std::nullopt;
    return f;
}

std::optional<FormatRecord> ReadFormatRecord(std::span<const std::uint8_t> bytes) {
    auto fields = ParseFormat(bytes);
    if (!fields) return std::nullopt;
    FormatRecord r;
    r.byteCount = kFormatHeaderBytes + fields->extraBytes;
    std::memcpy(r.bytes.data(), bytes.data(), r.byteCount);
    // Clears a cbSize left over in the source, so that the field agrees with byteCount 18 and two
    // equal PCM formats compare equal.
    if (fields->tag == kTagPcm) Put16(r.bytes.data() + 16, 0);
    return r;
}

FormatRecord MakePcmRecord(std::uint32_t sampleRate, std::uint16_t channels,
                           std::uint16_t bitsPerSample) {
    FormatRecord r;
    // Bits round up to whole bytes, so 12 bits take 2. At 44,100 Hz, 16-bit stereo gives an align
    // of 4 and 176,400 bytes per second.
    const auto align = static_cast<std::uint16_t>(channels * ((bitsPerSample + 7) / 8));
    std::uint8_t* p = r.bytes.data();
    Put16(p, kTagPcm);
    Put16(p + 2, channels);
    Put32(p + 4, sampleRate);
    Put32(p + 8, sampleRate * align);
    Put16(p + 12, align);
    Put16(p + 14, bitsPerSample);
    Put16(p + 16, 0);
    r.byteCount = kFormatHeaderBytes;
    return r;
}

}  // namespace tw::codec
