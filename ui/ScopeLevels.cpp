/*
 * Reduces a buffer of samples to 128 peak levels by splitting it into equal shares and keeping the
 * largest magnitude found in each. Mono gives one level per share; stereo gives 64 columns, with
 * left at even and right at odd indices. All four layouts check the length before they write
 * levels_, so a rejected buffer changes nothing.
 */
#include "ui/ScopeLevels.h"

#include <algorithm>

namespace tw {
namespace {

int Sample16(const std::uint8_t* data, std::uint32_t index) {
    const auto low = static_cast<unsigned>(data[2 * index]);
    const auto high = static_cast<unsigned>(data[2 * index + 1]);
    // The cast to int16_t restores the sign: bytes 0x00 0x80 give 0x8000, which is -32768.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

// |-32768| is 32768, which still maps to full scale.
int Magnitude16(const std::uint8_t* data, std::uint32_t index) {
    const int s = Sample16(data, index);
    return s < 0 ? -s : s;
}

int Magnitude8(const std::uint8_t* data, std::uint32_t index) {
    const int s = static_cast<int>(data[index]) - 128;
    return s < 0 ? -s : s;
}

std::uint8_t Clamp(int value) { return static_cast<std::uint8_t>(std::min(255, value)); }

}  // namespace

bool ScopeLevels::Compute(const std::uint8_t* data, std::uint32_t byteCount, bool stereo,
                          bool sixteenBit) {
    if (data == nullptr) {
        return false;
    }
    const std::uint32_t sampleCount = byteCount / 2;
    if (sixteenBit) {
        // Samples per level, with the remainder left unread: 4096 bytes are 2048 samples, so n is
        // 16. The minimum of 2 means 512 bytes.
        const std::uint32_t n = sampleCount / kCount;
        if (n < 2) {
            return false;
        }
        if (!stereo) {
            for (std::uint32_t b = 0; b < kCount; ++b) {
                int peak = 0;
                for (std::uint32_t j = 0; j < n; ++j) {
                    peak = std::max(peak, Magnitude16(data, b * n + j));
                }
                levels_[b] = Clamp(peak / 128);
            }
        } else {
            // Each column looks at the first n samples (n / 2 frames) of its 2n-sample share.
            for (std::uint32_t c = 0; c < kCount / 2; ++c) {
                // 2 * c * n is even for any n, so base falls on a left sample. With n = 16, column
                // 3 starts at sample 96 and reads up to 111.
                const std::uint32_t base = 2 * c * n;
                int left = 0;
                int right = 0;
                for (std::uint32_t j = 0; j < n; j += 2) {
                    left = std::max(left, Magnitude16(data, base + j));
                    right = std::max(right, Magnitude16(data, base + j + 1));
                }
                levels_[2 * c] = Clamp(left / 128);
                levels_[2 * c + 1] = Clamp(right / 128);
            }
        }
        return true;
    }

    // One byte is one sample here, and an odd last byte is ignored: 1025 bytes give 1024 / 128 =
    // 8.
    const std::uint32_t n = (2 * sampleCount) / kCount;
    if (!stereo) {
        if (n < 2) {
            return false;
        }
        for (std::uint32_t b = 0; b < kCount; ++b) {
            int peak = 0;
            for (std::uint32_t j = 0; j < n; ++j) {
                peak = std::max(peak, Magnitude8(data, b * n + j));
            }
            // An 8-bit magnitude is at most 128, so doubling reaches 256, which Clamp() brings
            // down to 255.
            levels_[b] = Clamp(2 * peak);
        }
        return true;
    }
    if (n < 4) {
        return false;
    }
    for (std::uint32_t c = 0; c < kCount / 2; ++c) {
        const std::uint32_t base = 2 * c * n;
        int left = 0;
        int right = 0;
        for (std::uint32_t j = 0; j < n; j += 2) {
            left = std::max(left, Magnitude8(data, base + j));
            right = std::max(right, Magnitude8(data, base + j + 1));
        }
        levels_[2 * c] = Clamp(2 * left);
        levels_[2 * c + 1] = Clamp(2 * right);
    }
    return true;
}

}  // namespace tw
