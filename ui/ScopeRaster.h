#pragma once
// The oscilloscope's picture at some resolution, and the steps that make it, shared by the
// 64 x 32 display (ScopeRenderer) and the same display at a scaled screen's resolution
// (ScopeDetail). Display pixel (x, y) covers the raster's columns x * width / 64 up to
// (x + 1) * width / 64 and its rows alike, so on a 64 x 32 raster it is one pixel.
// Pixels are 0xAARRGGBB with alpha 0xff (the layout of a 32-bit RGB image). Every picture
// handed to one call has the raster's size. Plain computation, no toolkit; nothing allocates.

#include <cstdint>

#include "ui/ScopeSegments.h"

namespace tw {

struct ScopeRaster {
    static constexpr int kColumns = ScopeSegments::kColumns;
    static constexpr int kRows = 32;

    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    // The first raster column of display column x (x = kColumns: the raster's width).
    int Left(int x) const { return x * width / kColumns; }
    // The first raster row of display row y (y = kRows: the raster's height).
    int Top(int y) const { return y * height / kRows; }
    std::size_t Count() const { return static_cast<std::size_t>(width) * height; }
};

namespace scope {

constexpr std::uint32_t kBlack = 0xff000000u;
constexpr std::uint32_t kWhite = 0xffffffffu;
constexpr std::uint32_t kRed = 0xffff0000u;

// The logo as the display shows it while switched off: every other raster pixel, in a
// checkerboard, replaced by the face colour.
void Grey(const std::uint32_t* logo, std::uint32_t faceColour, ScopeRaster out);

// One buffer's picture: the bars into the mask (white on black); then the screen: the logo,
// the black centre line of each channel, the colour map where the mask is white, the red
// clip lines.
void Compose(const ScopeSegments& segments, bool stereo, const std::uint32_t* logo,
             const std::uint32_t* colourMap, ScopeRaster mask, ScopeRaster screen);

}  // namespace scope
}  // namespace tw
