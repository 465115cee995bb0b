/*
 * Checks the finished scope picture pixel by pixel, from sound bytes to screen. Render turns a
 * buffer into levels and lays bars, clip lines and centre lines over the logo; DrawBackground puts
 * up the logo alone, plain or greyed. The renderer keeps its levels between calls, so a buffer too
 * short to compute shows the previous picture again. The fixture is built anew for each test, and
 * SetUp supplies the pictures before the first drawing call.
 */
#include <gtest/gtest.h>

#include "tests/ui/ScopeFixture.h"
#include "ui/ScopeRenderer.h"

using namespace tw;
using namespace tw::test;

namespace {

class ScopeRender : public testing::Test {
protected:
    void SetUp() override {
        // The two colour maps are built from different values, so a bar drawn from the wrong one
        // is noticed; the first is the map for mono.
        renderer.SetPictures(logo, kFace, TestColourMap(0x11), TestColourMap(0x22));
    }
    std::uint32_t Screen(int x, int y) const { return ScopeRenderer::At(renderer.Screen(), x, y); }
    std::uint32_t Logo(int x, int y) const { return ScopeRenderer::At(logo, x, y); }

    ScopeRenderer::Image logo = TestLogo();
    ScopeRenderer renderer;
};

TEST_F(ScopeRender, MonoSilenceShowsTheLogoWithABlackCentreLine) {
    const auto data = Mono16(44100);
    renderer.Render(data.data(), static_cast<std::uint32_t>(data.size()), false, true);
    for (int y = 0; y < ScopeRenderer::kHeight; ++y) {
        for (int x = 0; x < ScopeRenderer::kWidth; ++x) {
            // The centre line covers columns 0 to 62 only, so column 63 still shows the logo.
            // Silent bars have no height and add nothing.
            const bool centre = y == 15 && x < 63;
            ASSERT_EQ(Screen(x, y), centre ? ScopeRenderer::kBlack : Logo(x, y))
                << "pixel " << x << "," << y;
        }
    }
}

TEST_F(ScopeRender, StereoSilenceHasTwoCentreLines) {
    const auto data = Mono16(44100);
    renderer.Render(data.data(), static_cast<std::uint32_t>(data.size()), true, true);
    // Each channel has its own line, at rows 7 and 24, again ending at column 62. Row 15, the mono
    // line, must show the logo.
    EXPECT_EQ(Screen(0, 7), ScopeRenderer::kBlack);
    EXPECT_EQ(Screen(62, 24), ScopeRenderer::kBlack);
    EXPECT_EQ(Screen(63, 24), Logo(63, 24));
    EXPECT_EQ(Screen(10, 15), Logo(10, 15));
}

// A full-scale sample makes its column a red line across the whole height; a bar takes the
// colour map's pixels (the mono map) and hides the logo and the centre line.
TEST_F(ScopeRender, MonoClipIsARedColumnAndBarsShowTheColourMap) {
    auto data = Mono16(128 * 100);  // n = 100 samples per level
    // One sample is enough, because a level is the peak of its block. The bytes 00 80 are 0x8000
    // in little-endian order.
    data[2 * (5 * 100 + 7)] = 0x00;
    data[2 * (5 * 100 + 7) + 1] = 0x80;  // -32768 in block 5
    const std::int16_t half = 14336;     // 112 -> 16 rows: 8..23
    data[2 * (9 * 100)] = static_cast<std::uint8_t>(half & 0xff);
    data[2 * (9 * 100) + 1] = static_cast<std::uint8_t>(half >> 8);
    renderer.Render(data.data(), static_cast<std::uint32_t>(data.size()), false, true);
    for (int y = 0; y < ScopeRenderer::kHeight; ++y) {
        ASSERT_EQ(Screen(5, y), ScopeRenderer::kRed) << "row " << y;
        const auto map = ScopeRenderer::At(TestColourMap(0x11), 9, y);
        ASSERT_EQ(Screen(9, y), (y >= 8 && y < 24) ? map : Logo(9, y)) << "row " << y;
        // The mask is white exactly where the bar lets the colour map through, and black in the
        // rows that keep the logo.
        ASSERT_EQ(ScopeRenderer::At(renderer.Mask(), 9, y),
                  (y >= 8 && y < 24) ? ScopeRenderer::kWhite : ScopeRenderer::kBlack);
    }
    // Column 4 is silent and keeps its centre line, so the red of column 5 has not spread
    // sideways.
    EXPECT_EQ(Screen(4, 15), ScopeRenderer::kBlack);
}

TEST_F(ScopeRender, StereoClipColoursOnlyItsChannelsHalf) {
    std::vector<std::uint8_t> data(2048, 128);  // 8-bit stereo, n = 16
    data[2 * 20 * 16 + 1] = 0;                  // column 20, right channel: full scale
    renderer.Render(data.data(), 2048, true, false);
    // Row 16 lies between the two halves and is tested with the left one: a clip on the right
    // starts at row 17.
    for (int y = 0; y < 17; ++y) {
        ASSERT_NE(Screen(20, y), ScopeRenderer::kRed) << "row " << y;
    }
    for (int y = 17; y < 32; ++y) {
        ASSERT_EQ(Screen(20, y), ScopeRenderer::kRed) << "row " << y;
    }
}

TEST_F(ScopeRender, ShortStereoEightBitBufferDrawsThePreviousLevelsAgain) {
    std::vector<std::uint8_t> data(2048, 128);
    data[2 * 3 * 16] = 0;  // column 3 left: clip
    renderer.Render(data.data(), 2048, true, false);
    // A copy by value, so that the second Render cannot change what it is compared with.
    const ScopeRenderer::Image before = renderer.Screen();
    std::vector<std::uint8_t> shortBuffer(511, 128);
    renderer.Render(shortBuffer.data(), 511, true, false);
    EXPECT_EQ(renderer.Screen(), before);
    // Column 3 left is level 6. The short buffer is silent, so computing from it would have turned
    // this into 0.
    EXPECT_EQ(renderer.Levels()[6], 255);
}

TEST_F(ScopeRender, GreyedBackgroundDithersTheLogoWithTheFaceColour) {
    renderer.DrawBackground(true);
    // The dither is a checkerboard: of these four pixels, those with an even x + y keep the logo
    // and those with an odd sum take the face colour.
    EXPECT_EQ(Screen(0, 0), Logo(0, 0));
    EXPECT_EQ(Screen(1, 0), kFace);
    EXPECT_EQ(Screen(0, 1), kFace);
    EXPECT_EQ(Screen(1, 1), Logo(1, 1));
    renderer.DrawBackground(false);
    // The whole logo must return, which also shows that greying did not alter the stored picture
    // and that no centre line is drawn here.
    EXPECT_EQ(renderer.Screen(), logo);
}

}  // namespace
