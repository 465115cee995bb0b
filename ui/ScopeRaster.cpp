/*
 * Paints the oscilloscope picture into raw pixel buffers, taking positions in 64 x 32 display
 * coordinates. Compose turns the segment lists into a black and white mask, uses it to choose per
 * pixel between logo and colour map, then paints the clip lines on top. The fill helpers scale
 * display cells to raster pixels through Left and Top, so the same code serves different
 * resolutions.
 */
#include "ui/ScopeRaster.h"

#include <algorithm>

namespace tw::scope {
namespace {

constexpr std::uint32_t kRgb = 0x00ffffffu;

// Display rows y1 <= y < y2 of display column x, clipped to the display.
void FillColumn(ScopeRaster r, int x, int y1, int y2, std::uint32_t colour) {
    if (x < 0 || x >= ScopeRaster::kColumns) {
        return;
    }
    const int top = r.Top(std::max(y1, 0));
    const int bottom = r.Top(std::min(y2, ScopeRaster::kRows));
    // Each column ends where the next begins, so rounding leaves no gaps: at width 100, column 1
    // covers raster columns 1 and 2 (100 / 64 up to 200 / 64).
    const int left = r.Left(x);
    const int right = r.Left(x + 1);
    for (int row = top; row < bottom; ++row) {
        std::fill(r.pixels + static_cast<std::ptrdiff_t>(row) * r.width + left,
                  r.pixels + static_cast<std::ptrdiff_t>(row) * r.width + right, colour);
    }
}

void FillSegments(ScopeRaster r, const ScopeSegments::List& list, std::uint32_t colour) {
    for (const ScopeSegment& s : list) {
        FillColumn(r, s.x, s.y1, s.y2, colour);
    }
}

// Display row y from display column 0 up to (not including) display column x2.
void FillRow(ScopeRaster r, int y, int x2, std::uint32_t colour) {
    for (int row = r.Top(y); row < r.Top(y + 1); ++row) {
        std::fill(r.pixels + static_cast<std::ptrdiff_t>(row) * r.width,
                  r.pixels + static_cast<std::ptrdiff_t>(row) * r.width + r.Left(x2), colour);
    }
}

}  // namespace

void Grey(const std::uint32_t* logo, std::uint32_t faceColour, ScopeRaster out) {
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * out.width + x;
            out.pixels[i] = ((x + y) % 2 != 0) ? (faceColour | kBlack) : logo[i];
        }
    }
}

void Compose(const ScopeSegments& segments, bool stereo, const std::uint32_t* logo,
             const std::uint32_t* colourMap, ScopeRaster mask, ScopeRaster screen) {
    std::fill(mask.pixels, mask.pixels + mask.Count(), kBlack);
    FillSegments(mask, segments.Bars(), kWhite);
    FillSegments(mask, segments.RightBars(), kWhite);

    std::copy(logo, logo + screen.Count(), screen.pixels);
    // The centre lines go in before the merge so that bars cover them; x2 is exclusive, so column
    // 63 gets no line.
    const int lastColumn = ScopeRaster::kColumns - 1;
    if (stereo) {
        FillRow(screen, 7, lastColumn, kBlack);
        FillRow(screen, 24, lastColumn, kBlack);
    } else {
        FillRow(screen, 15, lastColumn, kBlack);
    }
    for (std::size_t i = 0; i < screen.Count(); ++i) {
        const std::uint32_t colour = colourMap[i] & mask.pixels[i];
        // White mask pixels drop the logo and pass the colour, black ones do the reverse; alpha is
        // then forced to 0xff.
        screen.pixels[i] = (((screen.pixels[i] & ~mask.pixels[i]) | colour) & kRgb) | kBlack;
    }

    FillSegments(screen, segments.Clips(), kRed);
    FillSegments(screen, segments.RightClips(), kRed);
}

}  // namespace tw::scope
