#pragma once
// The oscilloscope's picture at a scaled screen's resolution: the same display as
// ScopeRenderer's 64 x 32 screen, each display pixel covering a block of device pixels, over
// a logo and colour maps drawn at that resolution, so that the logo's letters and wave and the
// bars' colours stay sharp. The bars and clip lines come from the renderer's segments.
// Not thread-safe: the owner serialises every call (ScopeCanvas holds its lock). Only
// SetPictures and Clear allocate or free; a user-interface-thread call makes them.

#include <cstdint>
#include <vector>

#include "ui/ScopeRaster.h"
#include "ui/ScopeSegments.h"

namespace tw {

class ScopeDetail {
public:
    // Pictures of width x height device pixels each, row-major. Both sides must be at least
    // the display's (64 x 32) and every picture must hold width * height pixels; otherwise
    // nothing is kept and false is returned.
    bool SetPictures(int width, int height, std::vector<std::uint32_t> logo,
                     std::uint32_t faceColour, std::vector<std::uint32_t> monoColourMap,
                     std::vector<std::uint32_t> stereoColourMap);
    // Back to no pictures (a screen of ratio 1 needs none).
    void Clear();
    bool HasPictures() const { return width_ > 0; }

    void SetFaceColour(std::uint32_t faceColour);
    void DrawBackground(bool greyed);
    void Render(const ScopeSegments& segments, bool stereo);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint32_t>& Screen() const { return screen_; }

private:
    ScopeRaster View(std::vector<std::uint32_t>& pixels) {
        return {pixels.data(), width_, height_};
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> logo_;
    std::vector<std::uint32_t> greyedLogo_;
    std::vector<std::uint32_t> monoColourMap_;
    std::vector<std::uint32_t> stereoColourMap_;
    std::vector<std::uint32_t> screen_;
    std::vector<std::uint32_t> mask_;
};

}  // namespace tw
