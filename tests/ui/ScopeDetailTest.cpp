// The level display at a scaled screen's resolution shows what the 64 x 32 display shows:
// given pictures that are the 64 x 32 ones enlarged, every buffer gives the 64 x 32 screen
// enlarged, at whole and fractional ratios. Random buffers with a printed seed;
// TAPEWISE_SCOPE_SEED repeats a run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tests/ui/ScopeFixture.h"
#include "ui/ScopeCanvas.h"

using namespace tw;
using namespace tw::test;

namespace {

// The display column (or row) that device column `device` of a raster `size` wide belongs
// to, as ScopeRaster places them.
int DisplayIndex(int device, int size, int displaySize) {
    int index = 0;
    while (index + 1 < displaySize && (index + 1) * size / displaySize <= device) {
        ++index;
    }
    return index;
}

std::vector<std::uint32_t> Enlarged(const ScopeRenderer::Image& image, int width, int height) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out[static_cast<std::size_t>(y) * width + x] =
                ScopeRenderer::At(image, DisplayIndex(x, width, ScopeRenderer::kWidth),
                                  DisplayIndex(y, height, ScopeRenderer::kHeight));
        }
    }
    return out;
}

class NoPresenter : public ScopePresenter {
public:
    void PresentLocked() override {}
};

struct Size {
    int width;
    int height;
};

class ScopeDetailTest : public testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        canvas.Initialise(logo, kFace, mono, stereo);
        const Size s = GetParam();
        ASSERT_TRUE(canvas.SetDetail(s.width, s.height, Enlarged(logo, s.width, s.height), kFace,
                                     Enlarged(mono, s.width, s.height),
                                     Enlarged(stereo, s.width, s.height)));
    }
    ScopeRenderer::Image Screen() const {
        ScopeRenderer::Image copy{};
        EXPECT_TRUE(canvas.ReadScreen([&](const ScopeRenderer::Image& s) { copy = s; }));
        return copy;
    }
    std::vector<std::uint32_t> Detail() const {
        std::vector<std::uint32_t> copy;
        EXPECT_TRUE(canvas.ReadDetail([&](const ScopeDetail& d) { copy = d.Screen(); }));
        return copy;
    }

    ScopeRenderer::Image logo = TestLogo();
    ScopeRenderer::Image mono = TestColourMap(0x11);
    ScopeRenderer::Image stereo = TestColourMap(0x22);
    NoPresenter presenter;
    ScopeCanvas canvas{&presenter};
};

TEST_P(ScopeDetailTest, EveryBufferShowsTheDisplayEnlarged) {
    std::random_device device;
    unsigned seed = device();
    if (const char* s = std::getenv("TAPEWISE_SCOPE_SEED")) {
        seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    }
    std::cout << "TAPEWISE_SCOPE_SEED=" << seed << '\n';
    SCOPED_TRACE("TAPEWISE_SCOPE_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    const Size s = GetParam();
    EXPECT_EQ(Detail(), Enlarged(Screen(), s.width, s.height));
    for (int round = 0; round < 200; ++round) {
        const unsigned flags = random() % 4;
        canvas.SetFormat(flags);
        // Quiet, loud or clipping stretches, so that bars, centre lines and clip lines all
        // appear; sometimes too short a buffer, which keeps the levels.
        std::vector<std::uint8_t> data(random() % 9 == 0 ? random() % 64 : 1024 + random() % 9000);
        int amplitude = 0;
        for (std::size_t i = 0; i < data.size(); ++i) {
            if (i % 97 == 0) {
                amplitude = static_cast<int>(random() % 3 == 0 ? 256 : random() % 256);
            }
            data[i] = static_cast<std::uint8_t>(amplitude == 256 ? (random() % 2 != 0 ? 0x7f : 0x80)
                                                                 : random() % (amplitude + 1));
        }
        canvas.Draw(data.data(), static_cast<std::uint32_t>(data.size()));
        ASSERT_EQ(Detail(), Enlarged(Screen(), s.width, s.height)) << "round " << round;
        if (random() % 25 == 0) {
            canvas.SetEnabled(false);
            canvas.SetEnabled(true);
            ASSERT_EQ(Detail(), Enlarged(logo, s.width, s.height)) << "round " << round;
        }
    }
}

// Switched off, the detailed display shows its own logo greyed at its own resolution: every
// other device pixel takes the face colour, and it follows a new face colour.
TEST_P(ScopeDetailTest, SwitchedOffShowsTheDetailedLogoGreyed) {
    const Size s = GetParam();
    const std::vector<std::uint32_t> big = Enlarged(logo, s.width, s.height);
    canvas.SetEnabled(false);
    std::vector<std::uint32_t> detail = Detail();
    ASSERT_EQ(detail.size(), big.size());
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * s.width + x;
            ASSERT_EQ(detail[i], (x + y) % 2 != 0 ? kFace : big[i]) << x << "," << y;
        }
    }
    canvas.SetFaceColour(0xff405060u);
    EXPECT_EQ(Detail()[1], 0xff405060u);
    canvas.SetEnabled(true);
    EXPECT_EQ(Detail(), big);
}

// Pictures given after a buffer was drawn show that buffer at once, not the logo.
TEST_P(ScopeDetailTest, PicturesGivenLaterShowTheLastBuffer) {
    canvas.ClearDetail();
    EXPECT_FALSE(canvas.ReadDetail([](const ScopeDetail&) {}));
    canvas.SetFormat(ScopeCanvas::kFormatStereo | ScopeCanvas::kFormatSixteenBit);
    const auto loud = Mono16(8820, 20000);
    ASSERT_TRUE(canvas.Draw(loud.data(), static_cast<std::uint32_t>(loud.size())));
    const Size s = GetParam();
    ASSERT_TRUE(canvas.SetDetail(s.width, s.height, Enlarged(logo, s.width, s.height), kFace,
                                 Enlarged(mono, s.width, s.height),
                                 Enlarged(stereo, s.width, s.height)));
    EXPECT_NE(Screen(), logo);
    EXPECT_EQ(Detail(), Enlarged(Screen(), s.width, s.height));
}

INSTANTIATE_TEST_SUITE_P(Ratios, ScopeDetailTest,
                         testing::Values(Size{128, 64}, Size{96, 48}, Size{80, 40}, Size{192, 96}),
                         [](const testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// Pictures of the wrong size are refused and leave no detailed display.
TEST(ScopeDetail, PicturesOfTheWrongSizeAreRefused) {
    NoPresenter presenter;
    ScopeCanvas canvas{&presenter};
    canvas.Initialise(TestLogo(), kFace, TestColourMap(1), TestColourMap(2));
    const std::vector<std::uint32_t> pictures(128 * 64, 0xff000000u);
    EXPECT_FALSE(
        canvas.SetDetail(128, 64, pictures, kFace, pictures, std::vector<std::uint32_t>(100)));
    EXPECT_FALSE(canvas.SetDetail(32, 16, std::vector<std::uint32_t>(32 * 16), kFace,
                                  std::vector<std::uint32_t>(32 * 16),
                                  std::vector<std::uint32_t>(32 * 16)));
    EXPECT_FALSE(canvas.ReadDetail([](const ScopeDetail&) {}));
    EXPECT_TRUE(canvas.SetDetail(128, 64, pictures, kFace, pictures, pictures));
    EXPECT_TRUE(canvas.ReadDetail([](const ScopeDetail&) {}));
}

}  // namespace
