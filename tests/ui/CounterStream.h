#pragma once
// Reading back a recording of the counter input: the data chunk of a WAV file, and whether it
// is the counter stream from its start (with forward gaps where pre-record mode may have let
// buffers go).

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/wavein/TestInputSpec.h"

namespace tw::test {

// The data chunk of a RIFF WAVE file; empty when there is none.
inline std::vector<std::uint8_t> WaveData(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    std::size_t at = 12;
    while (bytes.size() >= 12 && at + 8 <= bytes.size()) {
        const std::uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                                   static_cast<std::uint32_t>(bytes[at + 7]) << 24;
        if (std::equal(bytes.begin() + at, bytes.begin() + at + 4, "data")) {
            const std::size_t end = std::min(bytes.size(), at + 8 + std::size_t{size});
            return {bytes.begin() + at + 8, bytes.begin() + end};
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

// The counter offset that the four bytes at `at` stand for (at an offset that is a multiple
// of four).
inline std::uint64_t CounterOffsetAt(const std::vector<std::uint8_t>& data, std::size_t at) {
    const std::uint32_t word = data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
                               static_cast<std::uint32_t>(data[at + 3]) << 24;
    return std::uint64_t{word} * 4;
}

// "" when the data is the counter stream from its first byte, with gaps only where `gaps`
// allows them: then every piece must go on forward from the one before (nothing from another
// time spliced in).
inline std::string CounterStreamProblem(const std::vector<std::uint8_t>& data, bool gaps) {
    // A piece starts a buffer, so on a multiple of four; its first bytes may match the
    // expected ones by chance, so a break is traced back to the start of its word.
    std::uint64_t offset = 0;
    if (gaps && data.size() >= 4) offset = CounterOffsetAt(data, 0);
    for (std::size_t i = 0; i < data.size(); ++i, ++offset) {
        if (data[i] == wavein::CounterByte(offset)) continue;
        if (!gaps) return "byte " + std::to_string(i) + " out of place";
        const std::size_t start = i - static_cast<std::size_t>(offset % 4);
        const std::uint64_t expected = offset - offset % 4;
        if (start + 4 > data.size() || CounterOffsetAt(data, start) <= expected)
            return "byte " + std::to_string(i) + " goes back or starts no buffer";
        offset = CounterOffsetAt(data, start);
        i = start;
    }
    return "";
}

}  // namespace tw::test
