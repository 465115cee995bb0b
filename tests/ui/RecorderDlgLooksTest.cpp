// What the main window shows a user, at the screen scale of the binary (ratio 1, or 2 where
// ScaleFactorTwo.cpp is linked in): the clickable labels take the hand cursor and draw a
// focus frame when the keyboard reaches them, Pause stays pressed in while the recording is
// paused, long remaining times stay inside their field, clear of the level display, and every
// picture is drawn for the screen's ratio.

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <chrono>
#include <cstdint>

#include "output/FreeSpace.h"
#include "resources/PictureIds.h"
#include "resources/pictures/Pictures.h"
#include "tests/ui/RecorderDlgFixture.h"
#include "ui/CBitmapButtonPlus.h"
#include "ui/CImageStatic.h"

namespace tw::test {
namespace {

using Dlg = CRecorderDlg;

QImage Plain(QImage image) {
    image = image.convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1.0);
    return image;
}

class RecorderLooksTest : public RecorderDlgTest {
protected:
    Dlg& MakeActive(std::vector<std::string> arguments = {}) {
        Dlg& dlg = Make(std::move(arguments));
        dlg.activateWindow();
        EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == dialog_.get(); },
                              "the window to become active", std::chrono::seconds(20)));
        return dlg;
    }
    // Presses Tab until the control has the keyboard focus; false when a whole round of the
    // window's controls does not reach it.
    bool TabTo(int id) {
        QWidget* target = dialog_->Control(id);
        for (int i = 0; i < 60 && QApplication::focusWidget() != target; ++i) {
            QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : dialog_.get();
            QTest::keyClick(at, Qt::Key_Tab);
        }
        return QApplication::focusWidget() == target;
    }
};

TEST_F(RecorderLooksTest, TheClickableLabelsShowTheHandCursorAndOtherLabelsDoNot) {
    Dlg& dlg = Make();
    for (int id : {Dlg::kIdFormatLabel, Dlg::kIdSource}) {
        QWidget* label = dlg.Control(id);
        ASSERT_NE(label, nullptr) << id;
        EXPECT_TRUE(label->testAttribute(Qt::WA_SetCursor)) << id;
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor) << id;
    }
    for (int id : {Dlg::kIdState, Dlg::kIdRemaining, Dlg::kIdRecordingTime}) {
        EXPECT_NE(dlg.Control(id)->cursor().shape(), Qt::PointingHandCursor) << id;
    }
}

// Reached with the keyboard, a clickable label draws a frame around itself, not only another
// text colour: the pixels along its edges change.
TEST_F(RecorderLooksTest, AClickableLabelReachedWithTheKeyboardDrawsAFocusFrame) {
    Dlg& dlg = MakeActive();
    for (int id : {Dlg::kIdFormatLabel, Dlg::kIdSource}) {
        QWidget* label = dlg.Control(id);
        ASSERT_TRUE(TabTo(Dlg::kIdFileName));
        const QImage before = Plain(label->grab().toImage());
        ASSERT_TRUE(TabTo(id)) << "Tab never reaches control " << id;
        const QImage focused = Plain(label->grab().toImage());
        ASSERT_EQ(before.size(), focused.size());
        // The edge band: two device pixels at each side.
        const int band = 2 * static_cast<int>(label->devicePixelRatioF());
        int edge = 0;
        int changed = 0;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x) {
                const bool inBand = x < band || y < band || x >= focused.width() - band ||
                                    y >= focused.height() - band;
                if (!inBand) continue;
                ++edge;
                changed += before.pixel(x, y) != focused.pixel(x, y);
            }
        }
        EXPECT_GT(changed, edge / 4)
            << "control " << id << ": " << changed << " of " << edge << " edge pixels changed";
    }
}

// While the recording is paused the Pause button shows its pressed picture, with the mouse
// nowhere near it; continuing brings the normal picture back.
TEST_F(RecorderLooksTest, PauseLooksPressedInWhilePaused) {
    Dlg& dlg = MakeActive({"/OFFORM", "CD quality", "/OFILE", Path("take.wav")});
    auto* pause = qobject_cast<CBitmapButtonPlus*>(dlg.Control(Dlg::kIdPause));
    ASSERT_NE(pause, nullptr);
    Click(Dlg::kIdRecord);
    ASSERT_TRUE(
        WaitUntil([&] { return dlg.Converter().BytesWritten() > 0; }, "the recording to write"));
    const auto looks = [&] {
        dlg.Control(Dlg::kIdExit)->setFocus();  // no focus frame on the button
        EXPECT_FALSE(pause->hasFocus());
        return Plain(pause->grab().toImage());
    };
    const QImage normal = Plain(pause->PictureImage(CBitmapButtonPlus::kNormal));
    const QImage pressed = Plain(pause->PictureImage(CBitmapButtonPlus::kPressed));
    ASSERT_NE(normal, pressed);
    EXPECT_EQ(looks(), normal);
    Click(Dlg::kIdPause);
    ASSERT_TRUE(WaitUntil([&] { return pause->HeldDown(); }, "Pause held down"))
        << "never shown as paused";
    EXPECT_FALSE(pause->isDown());  // not the mouse: the paused state
    EXPECT_EQ(looks(), pressed);
    Click(Dlg::kIdPause);
    ASSERT_TRUE(WaitUntil([&] { return !pause->HeldDown(); }, "Pause released"))
        << "still shown as paused";
    EXPECT_EQ(looks(), normal);
    Click(Dlg::kIdStop);
    ASSERT_TRUE(
        WaitUntil([&] { return !dlg.Stopping() && dlg.Control(Dlg::kIdRecord)->isEnabled(); },
                  "the stop to finish"));
}

// The remaining time of a format of few bytes per second on a large disk (GSM 6.10: "14029:36:41"
// with 82 GB free, "3418803:25:07" with 20 TB) is drawn whole, inside its field, which ends
// before the level display; so is the widest text that still shows hundredths.
TEST_F(RecorderLooksTest, ALongRemainingTimeFitsItsFieldBeforeTheLevelDisplay) {
    Dlg& dlg = Make();
    auto* field = qobject_cast<QLabel*>(dlg.Control(Dlg::kIdRemaining));
    ASSERT_NE(field, nullptr);
    const QWidget* scope = dlg.Control(Dlg::kIdScope);
    EXPECT_LT(field->geometry().right(), scope->geometry().left());
    EXPECT_EQ(field->geometry().top() < scope->geometry().bottom() &&
                  field->geometry().bottom() > scope->geometry().top(),
              true)
        << "the field is not beside the level display";
    const auto hundredths = [](std::uint64_t hours, std::uint64_t minutes, std::uint64_t seconds) {
        return ((hours * 60 + minutes) * 60 + seconds) * 100;
    };
    const struct {
        std::uint64_t hundredths;
        const char* text;
    } cases[] = {
        {hundredths(9999, 59, 59), "9999:59:59.00"},
        {hundredths(14029, 36, 41), "14029:36:41"},
        {hundredths(3418803, 25, 7), "3418803:25:07"},
        {hundredths(99999999, 59, 59), "99999999:59:59"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromStdString(RemainingText(c.hundredths, true));
        ASSERT_EQ(text, c.text);
        field->setText(text);
        EXPECT_LE(field->fontMetrics().horizontalAdvance(text), field->contentsRect().width())
            << c.text << ": width " << field->contentsRect().width() << " at ratio "
            << field->devicePixelRatioF();
    }
    EXPECT_FALSE(field->wordWrap());
}

// Every picture of the window is drawn for the screen it is on.
TEST_F(RecorderLooksTest, EveryPictureIsDrawnForTheScreensRatio) {
    Dlg& dlg = Make();
    QApplication::processEvents();
    const qreal ratio = dlg.devicePixelRatioF();
    // The scale this binary runs at (ScaleFactorTwo.cpp, or the caller's environment).
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    ASSERT_EQ(ratio, scale.isEmpty() ? 1.0 : scale.toDouble());
    int buttons = 0;
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        if (auto* button = qobject_cast<CBitmapButtonPlus*>(w)) {
            (void)button->grab();  // painted once, as on screen
            const QImage picture = button->PictureImage(CBitmapButtonPlus::kNormal);
            EXPECT_EQ(picture.devicePixelRatio(), ratio) << button->ControlId();
            EXPECT_EQ(picture.deviceIndependentSize().toSize(), button->size())
                << button->ControlId();
            ++buttons;
        }
    }
    EXPECT_GT(buttons, 0);
    // The level display, before the first buffer: the logo as drawn for this ratio.
    auto* scope = qobject_cast<QFrame*>(dlg.Control(Dlg::kIdScope));
    ASSERT_NE(scope, nullptr);
    const QImage shown =
        Plain(scope->grab(QRect(scope->contentsRect().topLeft(), QSize(64, 32))).toImage());
    EXPECT_EQ(shown, Plain(picture::LoadBitmap(picture::kLogo, scope->palette(), ratio)));
}

}  // namespace
}  // namespace tw::test
