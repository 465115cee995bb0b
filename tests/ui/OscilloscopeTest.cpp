/*
 * Feeds sample buffers to the oscilloscope widget and compares what it paints, pixel by pixel,
 * with the logo and the mono colour map. A test sets the format, calls Draw with 16-bit mono data
 * and then reads the result by grabbing the widget or from Screen(). The last two tests call Draw
 * on a second thread, where drawing and painting meet through a repaint event queued for the user
 * interface thread.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <thread>

#include "resources/PictureIds.h"
#include "resources/pictures/Pictures.h"
#include "tests/ui/QtTestHelpers.h"
#include "tests/ui/ScopeFixture.h"
#include "ui/COscilloscope.h"

using namespace tw;
using namespace tw::test;

namespace {

class OscilloscopeTest : public testing::Test {
protected:
    void SetUp() override {
        // The window owns the widget. A test may still delete it earlier, since a deleted child
        // takes itself off its parent's list.
        scope = new COscilloscope(&window);
        scope->move(5, 5);
        scope->resize(scope->sizeHint());
        window.resize(100, 60);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        scope->Initialise();
        // The reference pictures get the same format as Painted(), so whole images and single
        // pixels compare directly.
        logo = picture::LoadBitmap(picture::kLogo).convertToFormat(QImage::Format_RGB32);
        monoMap =
            picture::LoadBitmap(picture::kMonoColourMap).convertToFormat(QImage::Format_RGB32);
    }
    // What the widget paints inside its frame.
    QImage Painted() const {
        // The grab starts inside the frame and takes just the 64 by 32 picture, so its coordinates
        // match those of the logo.
        const QRect inside = scope->contentsRect();
        return scope->grab(QRect(inside.topLeft(), QSize(64, 32)))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    QWidget window;
    COscilloscope* scope = nullptr;
    QImage logo;
    QImage monoMap;
};

TEST_F(OscilloscopeTest, ShowsTheLogoUntilTheFirstBuffer) {
    EXPECT_EQ(scope->sizeHint(), QSize(64 + 2 * scope->frameWidth(), 32 + 2 * scope->frameWidth()));
    EXPECT_EQ(scope->Screen(), logo);
    EXPECT_EQ(Painted(), logo);
}

TEST_F(OscilloscopeTest, MonoSilenceIsTheLogoWithABlackLineAtRow15) {
    scope->SetFormat(COscilloscope::kFormatSixteenBit);
    const auto data = Mono16(44100);
    scope->Draw(data.data(), static_cast<std::uint32_t>(data.size()));
    const QImage painted = Painted();
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The line covers columns 0 to 62; column 63 keeps the logo.
            const QRgb expected = (y == 15 && x < 63) ? qRgb(0, 0, 0) : logo.pixel(x, y);
            ASSERT_EQ(painted.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(OscilloscopeTest, ClipGivesARedColumnAndBarsTakeTheColourMap) {
    scope->SetFormat(COscilloscope::kFormatSixteenBit);
    // There are 50 samples to a block and two bytes to a sample, low byte first. Block 40
    // therefore starts at sample 2000, byte 4000, and is drawn in column 40.
    auto data = Mono16(128 * 50);
    data[2 * (40 * 50) + 0] = 0xff;
    data[2 * (40 * 50) + 1] = 0x7f;  // 32767 in block 40
    data[2 * (41 * 50) + 1] = 0x40;  // 16384 in block 41: 128 -> 18 rows, 7..25
    scope->Draw(data.data(), static_cast<std::uint32_t>(data.size()));
    const QImage painted = Painted();
    for (int y = 0; y < 32; ++y) {
        ASSERT_EQ(painted.pixel(40, y), qRgb(255, 0, 0)) << "row " << y;
        // Rows 7 to 24 take the colour map's pixel at the same place, so a bar's colour depends on
        // the row and not on its height.
        const QRgb expected = (y >= 7 && y < 25) ? monoMap.pixel(41, y) : logo.pixel(41, y);
        ASSERT_EQ(painted.pixel(41, y), expected) << "row " << y;
    }
}

TEST_F(OscilloscopeTest, DisplayOffDrawsNothingAndGreysTheLogoOnAtOnceWhenSwitchedOn) {
    scope->SetEnabled(false);
    const QImage greyed = Painted();
    EXPECT_NE(greyed, logo);
    // Greying keeps some logo pixels and paints others in the button colour: (0, 0) stays and its
    // right neighbour changes.
    EXPECT_EQ(greyed.pixel(0, 0), logo.pixel(0, 0));
    EXPECT_EQ(QColor(greyed.pixel(1, 0)), scope->palette().color(QPalette::Button));
    scope->SetFormat(COscilloscope::kFormatSixteenBit);
    const auto loud = Mono16(4410, -32768);
    scope->Draw(loud.data(), static_cast<std::uint32_t>(loud.size()));
    EXPECT_EQ(Painted(), greyed);
    scope->SetEnabled(true);
    // The logo returns, not the loud buffer, so data drawn while the display was off is not kept
    // for later.
    EXPECT_EQ(Painted(), logo);
    EXPECT_TRUE(scope->IsEnabled());
}

TEST_F(OscilloscopeTest, AClickIsReportedAndADoubleClickAddsNothing) {
    QSignalSpy clicks(scope, &COscilloscope::clicked);
    Press(scope);
    Release(scope);
    DoubleClick(scope);
    Release(scope);
    // Only the first press and release count, unlike on the dialog's picture buttons, where a
    // double click makes two clicks.
    EXPECT_EQ(clicks.count(), 1);
}

// Draw on another thread renders under the lock and only posts a repaint; the widget is
// painted on this thread when the posted event arrives.
TEST_F(OscilloscopeTest, DrawFromTheRecordingThreadRepaintsOnTheUserInterfaceThread) {
    scope->SetFormat(COscilloscope::kFormatSixteenBit);
    const auto loud = Mono16(44100, 32767);
    // Raised after each Draw returns, so the painting loop below ends only once all 50 calls are
    // done.
    std::atomic<int> drawn{0};
    std::thread recorder([&] {
        for (int i = 0; i < 50; ++i) {
            OscilloscopeSink& sink = *scope;
            sink.Draw(loud.data(), static_cast<std::uint32_t>(loud.size()));
            drawn.fetch_add(1);
        }
    });
    // Paint while the other thread draws.
    while (drawn.load() < 50) {
        (void)Painted();
        // Lets the queued repaints run between grabs, so both ways of painting overlap with the
        // drawing thread.
        QCoreApplication::processEvents();
    }
    // The thread uses locals of this test by reference, so it must end before they go out of
    // scope.
    recorder.join();
    ASSERT_TRUE(WaitUntil([&] { return Painted().pixel(10, 3) == qRgb(255, 0, 0); },
                          "the red trace to be painted"));
    // Samples at full scale turn the picture red right into the last column and row, where the
    // line for silence does not reach.
    EXPECT_EQ(scope->Screen().pixel(63, 31), qRgb(255, 0, 0));
}

TEST_F(OscilloscopeTest, DestroyingTheWidgetWithARepaintPendingIsSafe) {
    scope->SetFormat(COscilloscope::kFormatSixteenBit);
    const auto data = Mono16(4410);
    std::thread recorder(
        [&] { scope->Draw(data.data(), static_cast<std::uint32_t>(data.size())); });
    // Draw must have returned before the widget is deleted; only its queued event may outlive the
    // call.
    recorder.join();  // a repaint event is now queued
    // Qt drops the events still queued for an object when it is destroyed, so the processEvents
    // call below has none left to deliver to it.
    delete scope;
    scope = nullptr;
    QCoreApplication::processEvents();
    SUCCEED();
}

}  // namespace
