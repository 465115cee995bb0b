// The window's own controls on a screen of scale 2 (this binary sets it): each paints its
// pictures at the screen's resolution, at the size it has at scale 1, and the level display
// shows every buffer at that resolution over its logo and colour maps drawn for it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "resources/MainDialogTemplate.h"
#include "resources/PictureIds.h"
#include "resources/pictures/Pictures.h"
#include "tests/ui/ScopeFixture.h"
#include "ui/CBitmapButtonPlus.h"
#include "ui/CImageStatic.h"
#include "ui/COscilloscope.h"

using namespace tw;
using namespace tw::test;

namespace {

namespace pic = tw::picture;

QImage Plain(QImage image) {
    image = image.convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1.0);
    return image;
}

class ScaledControls : public testing::Test {
protected:
    void SetUp() override {
        window.resize(160, 90);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The screen this binary asked for; without it nothing here means anything.
        ASSERT_EQ(window.devicePixelRatioF(), 2.0) << "QT_SCALE_FACTOR=2 did not take";
    }
    QWidget window;
};

TEST_F(ScaledControls, TheLevelDisplayShowsEachBufferAtTheScreensResolution) {
    auto* scope = new COscilloscope(&window);
    scope->move(5, 5);
    scope->resize(scope->sizeHint());
    scope->show();
    scope->Initialise();
    const QPalette palette = scope->palette();
    const QImage logo1 = Plain(pic::LoadBitmap(pic::kLogo, palette, 1.0));
    const QImage map1 = Plain(pic::LoadBitmap(pic::kMonoColourMap, palette, 1.0));
    const QImage logo2 = Plain(pic::LoadBitmap(pic::kLogo, palette, 2.0));
    const QImage map2 = Plain(pic::LoadBitmap(pic::kMonoColourMap, palette, 2.0));
    const auto painted = [scope] {
        const QRect inside(scope->contentsRect().topLeft(), QSize(64, 32));
        return Plain(scope->grab(inside).toImage());
    };

    // Before the first buffer: the logo as drawn for the screen, not the 64 x 32 one enlarged.
    ASSERT_EQ(painted().size(), QSize(128, 64));
    EXPECT_EQ(painted(), logo2);
    EXPECT_NE(logo2, logo1.scaled(128, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation));

    // A buffer with a bar and a clip: each display pixel's block of 2 x 2 device pixels shows
    // what that display pixel shows: the logo, the colour map under a bar, the black centre
    // line or a red clip line, each drawn at the screen's resolution.
    scope->SetFormat(COscilloscope::kFormatSixteenBit);
    auto data = Mono16(128 * 50);
    data[2 * (40 * 50) + 0] = 0xff;
    data[2 * (40 * 50) + 1] = 0x7f;  // full scale in block 40: a clip
    data[2 * (20 * 50) + 1] = 0x40;  // half scale in block 20: a bar
    scope->Draw(data.data(), static_cast<std::uint32_t>(data.size()));
    const QImage screen = Plain(scope->Screen());
    const QImage shown = painted();
    int bars = 0;
    int clips = 0;
    int lines = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QRgb display = screen.pixel(x, y);
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int X = 2 * x + dx;
                    const int Y = 2 * y + dy;
                    QRgb want = logo2.pixel(X, Y);
                    if (display == qRgb(255, 0, 0) && display != logo1.pixel(x, y)) {
                        want = display;
                        clips += dx + dy == 0;
                    } else if (display == map1.pixel(x, y) && display != logo1.pixel(x, y)) {
                        want = map2.pixel(X, Y);
                        bars += dx + dy == 0;
                    } else if (display == qRgb(0, 0, 0) && display != logo1.pixel(x, y)) {
                        want = display;
                        lines += dx + dy == 0;
                    } else {
                        ASSERT_EQ(display, logo1.pixel(x, y)) << x << "," << y;
                    }
                    ASSERT_EQ(shown.pixel(X, Y), want) << "device pixel " << X << "," << Y;
                }
            }
        }
    }
    EXPECT_EQ(clips, 32);
    EXPECT_GT(bars, 10);
    EXPECT_GT(lines, 50);

    // Switched off: the screen-resolution logo greyed, not the 64 x 32 greyed one enlarged.
    scope->SetEnabled(false);
    const QImage greyed = painted();
    EXPECT_NE(greyed, logo2);
    EXPECT_EQ(greyed.pixel(0, 0), logo2.pixel(0, 0));
    EXPECT_EQ(QColor(greyed.pixel(1, 0)), scope->palette().color(QPalette::Button));
    EXPECT_EQ(QColor(greyed.pixel(0, 1)), scope->palette().color(QPalette::Button));
}

// Every bitmap button and the CPU indicator paint the pictures drawn for scale 2, at their
// scale-1 size.
TEST_F(ScaledControls, ButtonsAndIndicatorPaintThePicturesDrawnForTheScreen) {
    const QPalette palette = window.palette();
    for (const BitmapButtonBinding& b : MainDialogBitmapButtons()) {
        auto* button = new CBitmapButtonPlus(&window);
        button->move(5, 5);
        ASSERT_EQ(button->Attach(b.controlId, b.toggle, b.focusInsetX, b.focusInsetY, b.bitmapIds),
                  1)
            << b.controlId;
        button->show();
        const int id = b.bitmapIds[CBitmapButtonPlus::kNormal];
        EXPECT_EQ(button->size(), pic::LoadBitmap(id, palette, 1.0).size()) << b.controlId;
        EXPECT_EQ(Plain(button->grab().toImage()), Plain(pic::LoadBitmap(id, palette, 2.0)))
            << "button " << b.controlId;
        delete button;
    }
    auto* indicator = new CImageStatic(&window);
    indicator->SetCount(1);
    indicator->SetImage(0, pic::kCpuIndicator[3]);
    indicator->ReloadImages();
    ASSERT_EQ(indicator->Select(0), 0);
    indicator->show();
    EXPECT_EQ(indicator->size(), QSize(14, 11));
    EXPECT_EQ(Plain(indicator->grab().toImage()).size(), QSize(28, 22));
}

}  // namespace
