#pragma once
// What the built-in test input generates, as written in TAPEWISE_TEST_INPUT:
//
//   tone             a 440 Hz sine at half of full scale, the same on every channel
//   tone:FREQ        a sine of FREQ Hz (1 ... 100000)
//   counter          samples that tell their own place in the stream: the byte at stream
//                    offset k is byte k mod 4 of the little-endian 32-bit number k / 4
//                    (see CounterByte); the offset counts every byte generated since the open
//   file:PATH        the data of PATH, looped: a WAV file (its PCM format must be the one
//                    opened) or raw 16-bit PCM in the opened channel layout
//
// each optionally followed by ",speed=N" (N times real time, N = 1 ... 100000; default 1) or
// ",speed=max" (every queued buffer is filled at once; nothing is generated while no buffer
// is queued, so nothing is lost). Paced inputs follow the monotonic clock and, like a real
// device, drop what they generate while no buffer is queued.

#include <cstdint>
#include <optional>
#include <string>

namespace tw::wavein {

struct TestInputSpec {
    enum class Kind { Tone, Counter, File };

    Kind kind = Kind::Tone;
    double frequencyHz = 440.0;
    std::string path;         // Kind::File
    std::uint32_t speed = 1;  // times real time
    bool asFastAsQueued = false;

    // std::nullopt for a text that is not a valid description.
    static std::optional<TestInputSpec> Parse(const std::string& text);
    std::string Describe() const;  // "tone 440 Hz, 100x", for the device's product name
};

inline std::uint8_t CounterByte(std::uint64_t offset) {
    const std::uint32_t word = static_cast<std::uint32_t>(offset / 4);
    return static_cast<std::uint8_t>(word >> (8 * (offset % 4)));
}

}  // namespace tw::wavein
