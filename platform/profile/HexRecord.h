#pragma once
// The hexadecimal record form of a binary record in a settings value: two upper-case
// hexadecimal digits per byte in memory order, then two more digits holding the sum of all
// bytes modulo 256. A record of `byteCount` bytes takes 2 * byteCount + 2 characters.
// Any thread; pure functions.

#include <cstddef>
#include <string>
#include <string_view>

namespace tw {

std::string EncodeHexRecord(const void* bytes, std::size_t byteCount);

// Decodes `text` into `bytes` only when it holds exactly 2 * byteCount + 2 hexadecimal digits
// (either letter case) and the checksum matches; returns false and leaves `bytes` untouched
// otherwise.
bool DecodeHexRecord(std::string_view text, void* bytes, std::size_t byteCount);

}  // namespace tw
