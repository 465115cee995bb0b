// The pictures on a scaled screen: every picture is drawn at the screen's resolution with the
// same size on screen. Pictures with slants, curves or letters are drawn as shapes, not as the
// 1x picture with its pixels enlarged; pictures of upright rectangles are exactly the 1x
// picture enlarged (their edges fall on device pixels, so nothing is blurred); and the
// letters keep their place and weight.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <vector>

#include "resources/PictureIds.h"
#include "resources/pictures/Pictures.h"
#include "resources/pictures/PixelFont.h"

using namespace tw;

namespace {

namespace pic = tw::picture;

QImage Plain(QImage image) {
    image = image.convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1.0);
    return image;
}

QImage Enlarged(const QImage& one, int factor) {
    return Plain(one).scaled(one.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

enum class At2x { Shapes, SharpRectangles };

struct PictureCase {
    int id;
    At2x expected;
};

std::vector<PictureCase> Cases() {
    std::vector<PictureCase> cases;
    const auto states = [&cases](int base, bool toggle, At2x expected) {
        cases.push_back({base + pic::kButtonNormal, expected});
        cases.push_back({base + pic::kButtonPressed, expected});
        cases.push_back({base + pic::kButtonDisabled, expected});
        if (toggle) {
            cases.push_back({base + pic::kButtonNormalChecked, expected});
            cases.push_back({base + pic::kButtonPressedChecked, expected});
            cases.push_back({base + pic::kButtonDisabledChecked, expected});
        }
    };
    states(pic::kRecordButton, false, At2x::Shapes);          // a round dot
    states(pic::kPauseButton, false, At2x::SharpRectangles);  // two bars
    states(pic::kStopButton, false, At2x::SharpRectangles);   // a square
    states(pic::kPlayButton, false, At2x::Shapes);            // a triangle
    states(pic::kBufferModeToggle, true, At2x::Shapes);       // "BR"
    states(pic::kMixerButton, false, At2x::SharpRectangles);  // three faders
    states(pic::kInfoButton, false, At2x::Shapes);            // "i" with its dot
    states(pic::kConfigButton, false, At2x::Shapes);          // a cog wheel
    states(pic::kFastToggle, true, At2x::Shapes);             // a lightning bolt
    states(pic::kWaveToggle, true, At2x::Shapes);             // "RAW" / "WAV"
    for (int id : pic::kCpuIndicator) {
        cases.push_back({id, At2x::SharpRectangles});  // bars
    }
    cases.push_back({pic::kLogo, At2x::Shapes});           // a wave and letters
    cases.push_back({pic::kMonoColourMap, At2x::Shapes});  // a colour per device row
    cases.push_back({pic::kStereoColourMap, At2x::Shapes});
    return cases;
}

TEST(PicturesRatio, EveryPictureIsDrawnAtTheScreensResolutionWithTheSameSize) {
    const QPalette palette = QApplication::palette();
    for (const PictureCase& c : Cases()) {
        const QImage one = pic::LoadBitmap(c.id, palette, 1.0);
        ASSERT_FALSE(one.isNull()) << "picture " << c.id;
        for (const qreal ratio : {1.5, 2.0, 3.0}) {
            const QImage scaled = pic::LoadBitmap(c.id, palette, ratio);
            ASSERT_FALSE(scaled.isNull()) << "picture " << c.id << " at " << ratio;
            EXPECT_EQ(scaled.size(), (QSizeF(one.size()) * ratio).toSize())
                << "picture " << c.id << " at " << ratio;
            EXPECT_EQ(scaled.devicePixelRatio(), ratio) << "picture " << c.id;
            EXPECT_EQ(scaled.deviceIndependentSize().toSize(), one.size())
                << "picture " << c.id << " at " << ratio;
        }
        const QImage two = Plain(pic::LoadBitmap(c.id, palette, 2.0));
        if (c.expected == At2x::Shapes) {
            EXPECT_NE(two, Enlarged(one, 2)) << "picture " << c.id << " is the 1x one enlarged";
        } else {
            EXPECT_EQ(two, Enlarged(one, 2)) << "picture " << c.id << " is not sharp at 2x";
        }
    }
}

// Ink of a text drawn in black on a transparent image of `size` pixels at `ratio`: its
// bounding box in device pixels and its amount in picture pixels (alpha summed).
struct Ink {
    QRect box;
    double amount = 0;
};

Ink InkOf(const QString& text, QSize size, qreal ratio) {
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        pic::PixelFont::Draw(p, 1, 1, text, Qt::black);
    }
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            if (alpha > 0) {
                ink.box |= QRect(x, y, 1, 1);
                ink.amount += alpha / 255.0;
            }
        }
    }
    ink.amount /= ratio * ratio;
    return ink;
}

// Each letter drawn as shapes covers the same box as its pixels do and keeps about their
// weight (rounded ends take a little away, slants one cell wide across a step add a little);
// nothing spills out of the box.
TEST(PicturesRatio, LettersDrawnAsShapesKeepTheirPlaceAndWeight) {
    for (const char* text : {"A", "B", "C", "E", "F", "G", "I", "P", "R", "S", "T", "V", "W", "i",
                             "TAPEWISE", "WAV", "RAW", "BR"}) {
        const QString s = QString::fromLatin1(text);
        const QSize size(pic::PixelFont::TextWidth(s) + 2, pic::PixelFont::kHeight + 2);
        const Ink one = InkOf(s, size, 1.0);
        ASSERT_FALSE(one.box.isEmpty()) << text;
        for (const int ratio : {2, 3}) {
            const Ink scaled = InkOf(s, size, ratio);
            EXPECT_EQ(scaled.box, QRect(one.box.topLeft() * ratio, one.box.size() * ratio))
                << text << " at " << ratio;
            EXPECT_GT(scaled.amount, 0.8 * one.amount) << text << " at " << ratio;
            EXPECT_LT(scaled.amount, 1.25 * one.amount) << text << " at " << ratio;
        }
    }
}

}  // namespace
