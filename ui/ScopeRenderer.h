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
#include "ui/ScopeSegments.h"

namespace tw {

class ScopeRenderer {
public:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 32;
    using Image = std::array<std::uint32_t, kWidth * kHeight>;

    static constexpr std::uint32_t kBlack = 0xff000000u;
    static constexpr std::uint32_t kWhite = 0xffffffffu;
    static constexpr std::uint32_t kRed = 0xffff0000u;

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
    static void DrawSegments(Image& image, const ScopeSegments::List& list, std::uint32_t colour);
    static void DrawRow(Image& image, int y, int x1, int x2, std::uint32_t colour);

    Image logo_{};
    Image greyedLogo_{};
    Image monoColourMap_{};
    Image stereoColourMap_{};
    Image screen_{};
    Image mask_{};
    Image colour_{};
    ScopeLevels levels_;
    ScopeSegments segments_;
};

}  // namespace tw
