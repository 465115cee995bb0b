#pragma once
// The oscilloscope's off-screen rendering, 64 x 32 pixels, without any toolkit:
// peak levels -> bar segments -> mask (white bars on black) -> colour map AND mask ->
// logo AND NOT mask OR colour -> red clip lines. Pixels are 0xAARRGGBB with alpha 0xff
// (the layout of a 32-bit RGB image), so the screen can be shown without conversion.
// Not thread-safe: the owner serialises every call (ScopeCanvas holds its lock).
// Nothing is allocated after construction.

#include <array>
#include <cstdint>

#include "ui/ScopeLevels.h"
#include "ui/ScopeRaster.h"
#include "ui/ScopeSegments.h"

namespace tw {

class ScopeRenderer {
public:
    static constexpr int kWidth = ScopeRaster::kColumns;
    static constexpr int kHeight = ScopeRaster::kRows;
    using Image = std::array<std::uint32_t, kWidth * kHeight>;

    static constexpr std::uint32_t kBlack = scope::kBlack;
    static constexpr std::uint32_t kWhite = scope::kWhite;
    static constexpr std::uint32_t kRed = scope::kRed;

    // The three pictures; faceColour is what the greyed logo is dithered with.
    void SetPictures(const Image& logo, std::uint32_t faceColour, const Image& monoColourMap,
                     const Image& stereoColourMap);

    // A new face colour for the greyed logo (the palette changed).
    void SetFaceColour(std::uint32_t faceColour) { Grey(logo_, faceColour, greyedLogo_); }

    // The logo into the screen; greyed when the display is off.
    void DrawBackground(bool greyed);

    // Renders one buffer: levels (kept when the buffer is too short), segments, mask,
    // colour, screen.
    void Render(const std::uint8_t* data, std::uint32_t byteCount, bool stereo, bool sixteenBit);

    const Image& Screen() const { return screen_; }
    // What the screen shows: the last buffer's levels (true: from Render, in the layout of
    // LevelsStereo) or the logo (false: from DrawBackground).
    bool ShowsLevels() const { return showsLevels_; }
    bool LevelsStereo() const { return levelsStereo_; }
    const Image& Mask() const { return mask_; }
    const ScopeLevels& Levels() const { return levels_; }
    const ScopeSegments& Segments() const { return segments_; }

    // The logo as the display shows it while switched off: every other pixel, in a
    // checkerboard, replaced by the face colour.
    static void Grey(const Image& logo, std::uint32_t faceColour, Image& out);

    static std::uint32_t& At(Image& image, int x, int y) {
        return image[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)];
    }
    static std::uint32_t At(const Image& image, int x, int y) {
        return image[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)];
    }

private:
    static ScopeRaster View(Image& image) { return {image.data(), kWidth, kHeight}; }

    Image logo_{};
    Image greyedLogo_{};
    Image monoColourMap_{};
    Image stereoColourMap_{};
    Image screen_{};
    Image mask_{};
    ScopeLevels levels_;
    ScopeSegments segments_;
    bool showsLevels_ = false;
    bool levelsStereo_ = false;
};

}  // namespace tw
