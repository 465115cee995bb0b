/*
 * Drives a ScopeCanvas through its public calls and checks two results: the picture read back from
 * its screen and the number of times it asked the presenter to show it. The fixture owns the logo,
 * the presenter and the canvas, and googletest builds a fresh one for every test, so counts start
 * at zero. Initialise has to come before drawing or reading. The last test adds a second thread
 * that draws while the first switches and reads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/ui/ScopeFixture.h"
#include "ui/ScopeCanvas.h"

using namespace tw;
using namespace tw::test;

namespace {

class CountingPresenter : public ScopePresenter {
public:
    void PresentLocked() override { count.fetch_add(1, std::memory_order_relaxed); }
    // Atomic because Draw on the recorder thread and SetEnabled on the test thread both lead here.
    // Relaxed order is enough, as only the total is used.
    std::atomic<int> count{0};
};

class ScopeCanvasTest : public testing::Test {
protected:
    // Not done in SetUp, so that a test can still see the canvas uninitialised. The two maps
    // differ only in their blue byte.
    void Initialise() { canvas.Initialise(logo, kFace, TestColourMap(0x11), TestColourMap(0x22)); }
    ScopeRenderer::Image Screen() const {
        ScopeRenderer::Image copy{};
        EXPECT_TRUE(canvas.ReadScreen([&](const ScopeRenderer::Image& s) { copy = s; }));
        return copy;
    }

    ScopeRenderer::Image logo = TestLogo();
    CountingPresenter presenter;
    // Declared after the presenter, whose address it takes, so it is destroyed first.
    ScopeCanvas canvas{&presenter};
};

TEST_F(ScopeCanvasTest, NothingIsDrawnBeforeInitialiseOrAfterRelease) {
    const auto data = Mono16(4410, 32767);
    EXPECT_FALSE(canvas.Draw(data.data(), static_cast<std::uint32_t>(data.size())));
    EXPECT_FALSE(canvas.ReadScreen([](const ScopeRenderer::Image&) {}));
    Initialise();
    EXPECT_TRUE(canvas.Draw(data.data(), static_cast<std::uint32_t>(data.size())));
    canvas.Release();
    EXPECT_FALSE(canvas.Draw(data.data(), static_cast<std::uint32_t>(data.size())));
    EXPECT_EQ(presenter.count.load(), 1);
}

TEST_F(ScopeCanvasTest, DisplayOffDrawsNothingAndShowsTheLogoGreyed) {
    Initialise();
    canvas.SetFormat(ScopeCanvas::kFormatSixteenBit);
    canvas.SetEnabled(false);
    EXPECT_EQ(presenter.count.load(), 1);
    ScopeRenderer::Image greyed{};
    ScopeRenderer::Grey(logo, kFace, greyed);
    // Full-scale samples, so a picture drawn by mistake would differ from the greyed logo.
    const auto data = Mono16(4410, -32768);
    EXPECT_FALSE(canvas.Draw(data.data(), static_cast<std::uint32_t>(data.size())));
    EXPECT_EQ(Screen(), greyed);
    EXPECT_EQ(presenter.count.load(), 1);
    canvas.SetEnabled(true);
    EXPECT_EQ(Screen(), logo);
    EXPECT_EQ(presenter.count.load(), 2);
}

TEST_F(ScopeCanvasTest, NewFaceColourRegreysTheLogoOnlyWhileOff) {
    Initialise();
    canvas.SetFaceColour(0xff102030u);
    EXPECT_EQ(Screen(), logo);
    EXPECT_EQ(presenter.count.load(), 0);
    canvas.SetEnabled(false);
    canvas.SetFaceColour(0xff405060u);
    // Greying puts the face colour at (1,0) but keeps the logo's pixel at (0,0), so the pair shows
    // a regreyed logo rather than a plain fill.
    EXPECT_EQ(ScopeRenderer::At(Screen(), 1, 0), 0xff405060u);
    EXPECT_EQ(ScopeRenderer::At(Screen(), 0, 0), ScopeRenderer::At(logo, 0, 0));
    EXPECT_EQ(presenter.count.load(), 2);
}

TEST_F(ScopeCanvasTest, EmptyOrMissingDataDrawsNothing) {
    Initialise();
    const auto data = Mono16(4410);
    EXPECT_FALSE(canvas.Draw(nullptr, 8820));
    EXPECT_FALSE(canvas.Draw(data.data(), 0));
    EXPECT_EQ(Screen(), logo);
    EXPECT_EQ(presenter.count.load(), 0);
}

TEST_F(ScopeCanvasTest, FormatFlagsChooseTheLayout) {
    Initialise();
    const auto data = Mono16(44100);
    canvas.SetFormat(ScopeCanvas::kFormatStereo | ScopeCanvas::kFormatSixteenBit);
    ASSERT_TRUE(canvas.Draw(data.data(), static_cast<std::uint32_t>(data.size())));
    // Silence leaves a black trace at row 7 in stereo and at row 15 in mono.
    EXPECT_EQ(ScopeRenderer::At(Screen(), 0, 7), ScopeRenderer::kBlack);
    canvas.SetFormat(ScopeCanvas::kFormatSixteenBit);
    ASSERT_TRUE(canvas.Draw(data.data(), static_cast<std::uint32_t>(data.size())));
    // The logo is back at row 7, so a new draw doesn't keep the earlier trace.
    EXPECT_EQ(ScopeRenderer::At(Screen(), 0, 7), ScopeRenderer::At(logo, 0, 7));
    EXPECT_EQ(ScopeRenderer::At(Screen(), 0, 15), ScopeRenderer::kBlack);
}

// The recording thread draws while the user-interface thread switches the display and reads
// the screen; every screen read is a whole picture of one of the possible kinds.
TEST_F(ScopeCanvasTest, DrawingFromAnotherThreadWhileSwitchingIsSafe) {
    Initialise();
    canvas.SetFormat(ScopeCanvas::kFormatSixteenBit);
    ScopeRenderer::Image greyed{};
    ScopeRenderer::Grey(logo, kFace, greyed);
    const auto loud = Mono16(4410, 32767);
    std::atomic<bool> stop{false};
    std::atomic<int> drawn{0};
    std::thread recorder([&] {
        while (!stop.load()) {
            if (canvas.Draw(loud.data(), static_cast<std::uint32_t>(loud.size()))) {
                drawn.fetch_add(1);
            }
        }
    });
    for (int i = 0; i < 400; ++i) {
        canvas.SetEnabled(i % 2 == 0);
        canvas.ReadScreen([&](const ScopeRenderer::Image& s) {
            const std::uint32_t corner = ScopeRenderer::At(s, 1, 0);
            // All red (a clipped buffer), the logo, or the greyed logo: never a mixture.
            const bool red = corner == ScopeRenderer::kRed &&
                             ScopeRenderer::At(s, 63, 31) == ScopeRenderer::kRed;
            const bool plain = s == logo;
            const bool grey = s == greyed;
            // A failed ASSERT here returns from the lambda only, so the recorder is still stopped
            // and joined below.
            ASSERT_TRUE(red || plain || grey);
            if (i % 2 != 0) {
                ASSERT_TRUE(grey) << "drawn while switched off";
            }
        });
    }
    stop.store(true);
    recorder.join();
    canvas.SetEnabled(true);
    // 400 switches in the loop and the one above make 401; the recorder's draws can only add to
    // that.
    EXPECT_GE(presenter.count.load(), 401);
}

}  // namespace
