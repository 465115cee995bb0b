/*
 * Keeps the display's pictures at device resolution and redraws the screen from them: the logo,
 * its greyed form, or bars composed from segments. SetPictures gives all the buffers one common
 * pixel count and Clear empties them together. The drawing methods rely on that and do nothing
 * while there are no pictures.
 */
#include "ui/ScopeDetail.h"

#include <utility>

namespace tw {

bool ScopeDetail::SetPictures(int width, int height, std::vector<std::uint32_t> logo,
                              std::uint32_t faceColour, std::vector<std::uint32_t> monoColourMap,
                              std::vector<std::uint32_t> stereoColourMap) {
    // Clamped before the cast, as a negative side would turn into a huge size: -1 x 32 counts 0
    // pixels and the width test then refuses it.
    const std::size_t count = static_cast<std::size_t>(std::max(width, 0)) *
                              static_cast<std::size_t>(std::max(height, 0));
    if (width < ScopeRaster::kColumns || height < ScopeRaster::kRows || logo.size() != count ||
        monoColourMap.size() != count || stereoColourMap.size() != count) {
        Clear();
        return false;
    }
    width_ = width;
    height_ = height;
    logo_ = std::move(logo);
    monoColourMap_ = std::move(monoColourMap);
    stereoColourMap_ = std::move(stereoColourMap);
    greyedLogo_.assign(count, 0);
    screen_ = logo_;
    mask_.assign(count, scope::kBlack);
    // Comes last because it needs the sides set and greyedLogo_ already sized.
    SetFaceColour(faceColour);
    return true;
}

void ScopeDetail::Clear() {
    width_ = 0;
    height_ = 0;
    for (auto* v : {&logo_, &greyedLogo_, &monoColourMap_, &stereoColourMap_, &screen_, &mask_}) {
        // Swapping with an empty temporary frees the memory, which clear() would keep as capacity.
        std::vector<std::uint32_t>().swap(*v);
    }
}

void ScopeDetail::SetFaceColour(std::uint32_t faceColour) {
    if (HasPictures()) {
        scope::Grey(logo_.data(), faceColour, View(greyedLogo_));
    }
}

void ScopeDetail::DrawBackground(bool greyed) {
    if (HasPictures()) {
        screen_ = greyed ? greyedLogo_ : logo_;
    }
}

void ScopeDetail::Render(const ScopeSegments& segments, bool stereo) {
    if (HasPictures()) {
        scope::Compose(segments, stereo, logo_.data(),
                       stereo ? stereoColourMap_.data() : monoColourMap_.data(), View(mask_),
                       View(screen_));
    }
}

}  // namespace tw
