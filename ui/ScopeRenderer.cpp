/*
 * Draws a buffer into a small image by masking: bars are painted white on black, the mask picks
 * the bar pixels from a colour map, and the rest of the screen keeps the logo. Render() runs these
 * steps in a fixed order, since later ones read the levels, segments and mask left by earlier
 * ones.
 */
#include "ui/ScopeRenderer.h"

#include <algorithm>

namespace tw {
namespace {
constexpr std::uint32_t kRgb = 0x00ffffffu;
constexpr std::uint32_t kOpaque = 0xff000000u;
}  // namespace

void ScopeRenderer::SetPictures(const Image& logo, std::uint32_t faceColour,
                                const Image& monoColourMap, const Image& stereoColourMap) {
    logo_ = logo;
    Grey(logo, faceColour, greyedLogo_);
    monoColourMap_ = monoColourMap;
    stereoColourMap_ = stereoColourMap;
}

void ScopeRenderer::Grey(const Image& logo, std::uint32_t faceColour, Image& out) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // An odd x + y takes the face colour: (0, 0) keeps the logo pixel and (1, 0) does not.
            At(out, x, y) = ((x + y) % 2 != 0) ? (faceColour | kOpaque) : At(logo, x, y);
        }
    }
}

void ScopeRenderer::DrawBackground(bool greyed) { screen_ = greyed ? greyedLogo_ : logo_; }

void ScopeRenderer::DrawRow(Image& image, int y, int x1, int x2, std::uint32_t colour) {
    for (int x = x1; x < x2; ++x) {
        At(image, x, y) = colour;
    }
}

void ScopeRenderer::DrawSegments(Image& image, const ScopeSegments::List& list,
                                 std::uint32_t colour) {
    for (const ScopeSegment& s : list) {
        if (s.x < 0 || s.x >= kWidth) {
            continue;
        }
        // y2 is exclusive, and the clipping keeps At() inside the image, since it does no range
        // check of its own.
        const int from = std::max(s.y1, 0);
        const int to = std::min(s.y2, kHeight);
        for (int y = from; y < to; ++y) {
            At(image, s.x, y) = colour;
        }
    }
}

void ScopeRenderer::Render(const std::uint8_t* data, std::uint32_t byteCount, bool stereo,
                           bool sixteenBit) {
    levels_.Compute(data, byteCount, stereo, sixteenBit);
    segments_.Build(levels_, stereo);

    mask_.fill(kBlack);
    DrawSegments(mask_, segments_.Bars(), kWhite);
    DrawSegments(mask_, segments_.RightBars(), kWhite);

    const Image& map = stereo ? stereoColourMap_ : monoColourMap_;
    for (std::size_t i = 0; i < colour_.size(); ++i) {
        colour_[i] = ((map[i] & mask_[i]) & kRgb) | kOpaque;
    }

    DrawBackground(false);
    if (stereo) {
        DrawRow(screen_, 7, 0, kWidth - 1, kBlack);
        DrawRow(screen_, 24, 0, kWidth - 1, kBlack);
    } else {
        DrawRow(screen_, 15, 0, kWidth - 1, kBlack);
    }
    for (std::size_t i = 0; i < screen_.size(); ++i) {
        // Under a bar ~mask is 0 and the map colour shows; elsewhere colour_ is black and the
        // screen pixel stays. The black rows drawn just above therefore vanish behind bars.
        screen_[i] = (((screen_[i] & ~mask_[i]) | colour_[i]) & kRgb) | kOpaque;
    }

    // Drawn last, because the merge above would replace clip lines wherever bars cover them.
    DrawSegments(screen_, segments_.Clips(), kRed);
    DrawSegments(screen_, segments_.RightClips(), kRed);
}

}  // namespace tw
