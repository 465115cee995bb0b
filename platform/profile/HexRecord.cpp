/*
 * Converts binary records to checksummed hexadecimal text and back. The decoder sums the bytes it
 * has decoded and compares the result with the last two digits before it touches the caller's
 * buffer.
 */
#include "platform/profile/HexRecord.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace tw {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Requires at + 1 < text.size(), which the length test in DecodeHexRecord guarantees.
bool ReadByte(std::string_view text, std::size_t at, std::uint8_t& byte) {
    const int high = HexValue(text[at]);
    const int low = HexValue(text[at + 1]);
    if (high < 0 || low < 0) return false;
    byte = static_cast<std::uint8_t>(high * 16 + low);
    return true;
}

}  // namespace

std::string EncodeHexRecord(const void* bytes, std::size_t byteCount) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto* in = static_cast<const std::uint8_t*>(bytes);
    std::string text;
    text.reserve(2 * byteCount + 2);
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < byteCount; ++i) {
        text += kDigits[in[i] >> 4];
        text += kDigits[in[i] & 15];
        // The cast keeps the sum modulo 256: the bytes FF 02 add up to 257, stored as 01, giving
        // "FF0201".
        sum = static_cast<std::uint8_t>(sum + in[i]);
    }
    text += kDigits[sum >> 4];
    text += kDigits[sum & 15];
    return text;
}

bool DecodeHexRecord(std::string_view text, void* bytes, std::size_t byteCount) {
    if (text.size() != 2 * byteCount + 2) return false;
    // Decoding into a scratch buffer keeps a bad digit late in the text from leaving the output
    // half written.
    std::vector<std::uint8_t> decoded(byteCount);
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < byteCount; ++i) {
        if (!ReadByte(text, 2 * i, decoded[i])) return false;
        sum = static_cast<std::uint8_t>(sum + decoded[i]);
    }
    std::uint8_t stored = 0;
    if (!ReadByte(text, 2 * byteCount, stored) || stored != sum) return false;
    // An empty vector may return a null data(), which memcpy does not accept even for zero bytes.
    if (byteCount > 0) std::memcpy(bytes, decoded.data(), byteCount);
    return true;
}

}  // namespace tw
