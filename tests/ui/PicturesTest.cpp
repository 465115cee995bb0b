/*
 * Loads the pictures and icons by number through picture::LoadBitmap and picture::LoadIcon and
 * checks what comes back: presence, size, transparency and sampled pixels. The button tests take
 * their numbers from the table MainDialogBitmapButtons returns, while the others name theirs
 * directly. No stored reference images are compared; colours are judged by tolerance or by
 * counting pixels. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <set>

#include "resources/MainDialogTemplate.h"
#include "resources/PictureIds.h"
#include "resources/pictures/Pictures.h"

using namespace tw;

namespace {

// Every picture the main window's bitmap buttons name exists, and all pictures of one
// button have one size; the states of one button all look different.
TEST(Pictures, EveryButtonPictureExistsInOneSizeAndTheStatesDiffer) {
    for (const BitmapButtonBinding& b : MainDialogBitmapButtons()) {
        const QImage normal = picture::LoadBitmap(b.bitmapIds[0]);
        // The first picture is the size reference for the rest, so the test stops here if it is
        // null.
        ASSERT_FALSE(normal.isNull()) << b.controlId;
        std::set<int> distinctIds;
        std::vector<QImage> distinct;
        for (int id : b.bitmapIds) {
            // Zero stands for a state without a picture. A number used for two states is loaded
            // once, as it would otherwise be compared with itself and fail.
            if (id == 0 || !distinctIds.insert(id).second) {
                continue;
            }
            const QImage image = picture::LoadBitmap(id);
            ASSERT_FALSE(image.isNull()) << "picture " << id;
            EXPECT_EQ(image.size(), normal.size()) << "picture " << id;
            for (const QImage& other : distinct) {
                EXPECT_NE(image, other) << "picture " << id << " of " << b.controlId;
            }
            distinct.push_back(image);
        }
        // This counts different numbers, not different looks: two numbers with equal pixels fail
        // in the loop above, yet both are counted here.
        EXPECT_EQ(distinct.size(), b.toggle ? 6u : 3u) << b.controlId;
    }
}

// On a screen of scale 2 every button picture has twice the pixels and the same size on
// screen, and the round shapes (Record's dot, Play's triangle) are drawn at that resolution:
// not the 1x picture with its pixels doubled.
TEST(Pictures, ButtonPicturesAreDrawnAtTheScreensRatio) {
    for (const BitmapButtonBinding& b : MainDialogBitmapButtons()) {
        const QImage one = picture::LoadBitmap(b.bitmapIds[0], QApplication::palette(), 1.0);
        const QImage two = picture::LoadBitmap(b.bitmapIds[0], QApplication::palette(), 2.0);
        ASSERT_FALSE(two.isNull()) << b.controlId;
        EXPECT_EQ(two.size(), one.size() * 2) << b.controlId;
        EXPECT_EQ(two.devicePixelRatio(), 2.0) << b.controlId;
        // Pixels divided by the ratio give the size on screen: 40x20 pixels at ratio 2 take up
        // 20x10.
        EXPECT_EQ(two.deviceIndependentSize().toSize(), one.size()) << b.controlId;
    }
    for (int id : {picture::kRecordButton, picture::kPlayButton}) {
        // Images in different formats compare unequal, so both are brought to one format;
        // otherwise the inequality below could hold without any pixel differing.
        const QImage one = picture::LoadBitmap(id, QApplication::palette(), 1.0)
                               .convertToFormat(QImage::Format_ARGB32);
        QImage two = picture::LoadBitmap(id, QApplication::palette(), 2.0)
                         .convertToFormat(QImage::Format_ARGB32);
        two.setDevicePixelRatio(1.0);
        const QImage doubled =
            one.scaled(one.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        EXPECT_NE(two, doubled) << "picture " << id << " is the 1x picture made bigger";
    }
}

TEST(Pictures, UnknownNumbersGiveNullPictures) {
    EXPECT_TRUE(picture::LoadBitmap(0).isNull());
    EXPECT_TRUE(picture::LoadBitmap(304).isNull());  // push buttons have no focused picture
    EXPECT_TRUE(picture::LoadBitmap(301).isNull());  // nor a checked one
    EXPECT_TRUE(picture::LoadIcon(4242).isNull());
}

TEST(Pictures, ColourMapsAreCyanInTheMiddleAndYellowAtTheEdges) {
    const QImage mono = picture::LoadBitmap(picture::kMonoColourMap);
    const QImage stereo = picture::LoadBitmap(picture::kStereoColourMap);
    ASSERT_EQ(mono.size(), QSize(64, 32));
    ASSERT_EQ(stereo.size(), QSize(64, 32));
    // Each channel must be less than 40 away. A plain mix of cyan and yellow, about (128, 255,
    // 128), is therefore not near green (0, 255, 0): the gradient has to pass through green
    // itself.
    auto near = [](QRgb pixel, QColor want) {
        const QColor c(pixel);
        return std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
               std::abs(c.blue() - want.blue()) < 40;
    };
    // With 32 rows there is no single middle row, so both 15 and 16 are checked.
    EXPECT_TRUE(near(mono.pixel(10, 15), Qt::cyan));
    EXPECT_TRUE(near(mono.pixel(10, 16), Qt::cyan));
    EXPECT_TRUE(near(mono.pixel(10, 0), Qt::yellow));
    EXPECT_TRUE(near(mono.pixel(10, 31), Qt::yellow));
    EXPECT_TRUE(near(mono.pixel(10, 8), Qt::green));
    // The stereo map holds two gradients of 16 rows, one per half, each yellow at its edges and
    // cyan in its middle; rows 15 and 16 are where they meet.
    EXPECT_TRUE(near(stereo.pixel(3, 7), Qt::cyan));
    EXPECT_TRUE(near(stereo.pixel(3, 24), Qt::cyan));
    EXPECT_TRUE(near(stereo.pixel(3, 0), Qt::yellow));
    EXPECT_TRUE(near(stereo.pixel(3, 15), Qt::yellow));
    EXPECT_TRUE(near(stereo.pixel(3, 16), Qt::yellow));
    EXPECT_EQ(mono.pixel(0, 5), mono.pixel(63, 5));  // a vertical gradient only
}

TEST(Pictures, LogoIsAWhiteWaveOverGreyWithColouredLetters) {
    const QImage logo = picture::LoadBitmap(picture::kLogo);
    ASSERT_EQ(logo.size(), QSize(64, 32));
    int white = 0, grey = 0, coloured = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QColor c(logo.pixel(x, y));
            // White is tested first because it is unsaturated too and would otherwise count as
            // grey. Bright unsaturated pixels from row 22 down do count as grey, and saturated
            // ones above row 22 count nowhere.
            if (c.lightness() > 200 && c.saturation() < 10 && y < 22) {
                ++white;
            } else if (c.saturation() < 10) {
                ++grey;
            } else if (y >= 22) {
                ++coloured;
            }
        }
    }
    EXPECT_GT(white, 40);
    // More than half of the 2048 pixels, so over 1024.
    EXPECT_GT(grey, 64 * 32 / 2);
    EXPECT_GT(coloured, 60);
}

TEST(Pictures, IconsHaveEverySizeAndTheRecordingPhaseDiffers) {
    for (int id : {picture::kAppIcon, picture::kTrayIcon, picture::kTrayIconRecording}) {
        const QIcon icon = picture::LoadIcon(id);
        ASSERT_FALSE(icon.isNull()) << id;
        EXPECT_EQ(icon.availableSizes().size(), 6) << id;
        EXPECT_EQ(icon.pixmap(16, 16).size(), QSize(16, 16));
    }
    // Compared as images because QPixmap has no equality operator.
    EXPECT_NE(picture::LoadIcon(picture::kTrayIcon).pixmap(16).toImage(),
              picture::LoadIcon(picture::kTrayIconRecording).pixmap(16).toImage());
}

TEST(Pictures, IndicatorImagesAreTransparentOutsideTheBars) {
    for (int id : picture::kCpuIndicator) {
        const QImage image = picture::LoadBitmap(id);
        ASSERT_EQ(image.size(), QSize(14, 11)) << id;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << id;
        // The last pixel of the 14x11 image lies on a bar and must be fully opaque.
        EXPECT_EQ(qAlpha(image.pixel(13, 10)), 255) << id;
    }
}

}  // namespace
