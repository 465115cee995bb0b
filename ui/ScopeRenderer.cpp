/*
 * Turns sample buffers into a 64 x 32 picture by chaining levels, segments and composition over
 * images held as members. SetPictures has to come before drawing, since both DrawBackground and
 * Render start from its stored copies.
 */
#include "ui/ScopeRenderer.h"

namespace tw {

// The screen keeps its old picture until the next DrawBackground or Render.
void ScopeRenderer::SetPictures(const Image& logo, std::uint32_t faceColour,
                                const Image& monoColourMap, const Image& stereoColourMap) {
    logo_ = logo;
    Grey(logo, faceColour, greyedLogo_);
    monoColourMap_ = monoColourMap;
    stereoColourMap_ = stereoColourMap;
}

void ScopeRenderer::Grey(const Image& logo, std::uint32_t faceColour, Image& out) {
    scope::Grey(logo.data(), faceColour, View(out));
}

void ScopeRenderer::DrawBackground(bool greyed) {
    screen_ = greyed ? greyedLogo_ : logo_;
    showsLevels_ = false;
}

void ScopeRenderer::Render(const std::uint8_t* data, std::uint32_t byteCount, bool stereo,
                           bool sixteenBit) {
    // Build reads what Compute leaves in levels_, so the order matters.
    levels_.Compute(data, byteCount, stereo, sixteenBit);
    segments_.Build(levels_, stereo);
    scope::Compose(segments_, stereo, logo_.data(),
                   stereo ? stereoColourMap_.data() : monoColourMap_.data(), View(mask_),
                   View(screen_));
    showsLevels_ = true;
    levelsStereo_ = stereo;
}

}  // namespace tw
