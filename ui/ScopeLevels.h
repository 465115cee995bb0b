#pragma once
// Peak levels of one captured buffer, as the oscilloscope shows them: 128 values of 0-255.
// Plain computation, no toolkit; the caller serialises access (the oscilloscope's lock).
//
// 16-bit input is signed little-endian, 8-bit input unsigned with 128 as silence; stereo
// frames are interleaved left, right. A buffer too short for the layout leaves the levels as
// they were, so the previous picture is drawn again.

#include <array>
#include <cstdint>

namespace tw {

class ScopeLevels {
public:
    static constexpr int kCount = 128;
    static constexpr std::uint8_t kFullScale = 255;

    // Computes the levels of one buffer of byteCount bytes. Returns false, and keeps the
    // previous levels, when the buffer is too short (or data is null).
    bool Compute(const std::uint8_t* data, std::uint32_t byteCount, bool stereo, bool sixteenBit);

    std::uint8_t operator[](int index) const { return levels_[static_cast<std::size_t>(index)]; }
    const std::array<std::uint8_t, kCount>& Values() const { return levels_; }
    void Fill(std::uint8_t value) { levels_.fill(value); }

private:
    std::array<std::uint8_t, kCount> levels_{};
};

}  // namespace tw
