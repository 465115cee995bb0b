#pragma once
// Pictures for the oscilloscope tests: a logo whose every pixel is distinct, and colour maps
// that tell the row by their value, so a test sees which picture a pixel came from.

#include <cstdint>
#include <vector>

#include "ui/ScopeRenderer.h"

namespace tw::test {

inline ScopeRenderer::Image TestLogo() {
    ScopeRenderer::Image logo{};
    for (int y = 0; y < ScopeRenderer::kHeight; ++y) {
        for (int x = 0; x < ScopeRenderer::kWidth; ++x) {
            ScopeRenderer::At(logo, x, y) = 0xff000000u | 0x404040u |
                                            static_cast<std::uint32_t>(x << 16) |
                                            static_cast<std::uint32_t>(y << 8);
        }
    }
    return logo;
}

inline ScopeRenderer::Image TestColourMap(std::uint32_t blue) {
    ScopeRenderer::Image map{};
    for (int y = 0; y < ScopeRenderer::kHeight; ++y) {
        for (int x = 0; x < ScopeRenderer::kWidth; ++x) {
            ScopeRenderer::At(map, x, y) =
                0xff000000u | 0x00ff00u | static_cast<std::uint32_t>(y << 16) | blue;
        }
    }
    return map;
}

inline constexpr std::uint32_t kFace = 0xffc0c0c0u;

inline std::vector<std::uint8_t> Mono16(std::size_t samples, std::int16_t value = 0) {
    std::vector<std::uint8_t> bytes(2 * samples);
    for (std::size_t i = 0; i < samples; ++i) {
        const auto u = static_cast<std::uint16_t>(value);
        bytes[2 * i] = static_cast<std::uint8_t>(u & 0xff);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    return bytes;
}

}  // namespace tw::test
