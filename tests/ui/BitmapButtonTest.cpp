/*
 * Checks a picture button of the dialog by attaching it to picture ids, then clicking, focusing,
 * disabling and recolouring it and reading back its check state and chosen picture. The fixture
 * gives each test a new active window with an unfocused button, and a test calls Attach before it
 * drives that button. Mouse and key clicks come as separate press and release steps, so a test can
 * look at the button while it is held. Two tests compare grabbed pixels, since the picture choice
 * alone does not show what was painted.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "resources/MainDialogTemplate.h"
#include "resources/PictureIds.h"
#include "tests/ui/QtTestHelpers.h"
#include "ui/CBitmapButtonPlus.h"

using namespace tw;
using namespace tw::test;
using Pic = CBitmapButtonPlus::Picture;

namespace {

// Tests that need other pictures change a copy of this array; an id of 0 in a slot means the
// button has no picture there.
const CBitmapButtonPlus::PictureIds kToggleIds = MainDialogBitmapButtons()[3].bitmapIds;  // Fast
constexpr int kFast = 1018;

// The window owns both child widgets through Qt's parent link and deletes them with itself, so the
// raw pointers need no cleanup.
class ButtonTest : public testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 100);
        button = new CBitmapButtonPlus(&window);
        button->move(10, 10);
        button->setText("&Fast");
        // Somewhere else for the focus to rest, so the button starts without it.
        other = new QWidget(&window);
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(150, 10, 20, 20);
        window.show();
        // A widget has the focus only while its window is active, so activation is awaited before
        // setFocus. If it never comes, the ASSERT keeps the test body from running.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
    }
    QWidget window;
    QWidget* other = nullptr;
    CBitmapButtonPlus* button = nullptr;
};

TEST_F(ButtonTest, AttachLoadsThePicturesAndTakesTheNormalPicturesSize) {
    ASSERT_EQ(kToggleIds[0], picture::kFastToggle);
    EXPECT_EQ(button->Attach(kFast, true, 2, 2, kToggleIds), 1);
    EXPECT_EQ(button->ControlId(), kFast);
    EXPECT_EQ(button->size(), button->PictureImage(Pic::kNormal).size());
    EXPECT_FALSE(button->PictureImage(Pic::kNormalChecked).isNull());
    // This set has no focused pictures, which is why the inset passed to Attach is kept and a
    // focus rectangle can be drawn.
    EXPECT_TRUE(button->PictureImage(Pic::kFocused).isNull());
    EXPECT_EQ(button->FocusInsetX(), 2);
}

TEST_F(ButtonTest, AttachFailsWithoutBothNormalPictures) {
    CBitmapButtonPlus::PictureIds ids = kToggleIds;
    ids[Pic::kNormalChecked] = 0;
    EXPECT_EQ(button->Attach(kFast, true, 2, 2, ids), 0);
    // The full set is restored first, so this second failure comes from the unknown id alone.
    ids = kToggleIds;
    ids[Pic::kNormal] = 12345;  // no such picture
    EXPECT_EQ(button->Attach(kFast, true, 2, 2, ids), 0);
}

TEST_F(ButtonTest, BothFocusedPicturesTurnTheFocusRectangleOff) {
    CBitmapButtonPlus::PictureIds ids = kToggleIds;
    // The pressed pictures serve as focused ones here. With both present, the insets of 3 passed
    // below read back as -1, the value for no rectangle.
    ids[Pic::kFocused] = ids[Pic::kPressed];
    ids[Pic::kFocusedChecked] = ids[Pic::kPressedChecked];
    ASSERT_EQ(button->Attach(kFast, true, 3, 3, ids), 1);
    EXPECT_EQ(button->FocusInsetX(), -1);
    EXPECT_EQ(button->FocusInsetY(), -1);
    button->setFocus();
    EXPECT_EQ(button->CurrentPicture(), Pic::kFocused);
}

// The click handler sees the new state: the flip happens before clicked() is emitted.
TEST_F(ButtonTest, ToggleFlipsBeforeTheClickReachesTheDialog) {
    ASSERT_EQ(button->Attach(kFast, true, 2, 2, kToggleIds), 1);
    std::vector<int> seen;
    QObject::connect(button, &QAbstractButton::clicked,
                     [&] { seen.push_back(button->GetCheck()); });
    Press(button);
    // The held button still shows the old state, because the flip waits for the release. The first
    // click takes the check from 0 to 1, so the second press shows the checked picture and its
    // release goes back to 0.
    EXPECT_EQ(button->CurrentPicture(), Pic::kPressed);
    Release(button);
    Press(button);
    EXPECT_EQ(button->CurrentPicture(), Pic::kPressedChecked);
    Release(button);
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));
}

TEST_F(ButtonTest, DoubleClickTogglesTwice) {
    ASSERT_EQ(button->Attach(kFast, true, 2, 2, kToggleIds), 1);
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    Press(button);
    Release(button);
    // The double click takes the place of the second press, so each of the two releases ends a
    // click and the check goes 0, 1, 0.
    DoubleClick(button);
    Release(button);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(button->GetCheck(), 0);
}

TEST_F(ButtonTest, KeyboardAndMnemonicClicksToggleToo) {
    ASSERT_EQ(button->Attach(kFast, true, 2, 2, kToggleIds), 1);
    std::vector<int> seen;
    QObject::connect(button, &QAbstractButton::clicked,
                     [&] { seen.push_back(button->GetCheck()); });
    button->setFocus();
    Key(button, QEvent::KeyPress, Qt::Key_Space);
    Key(button, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(seen, (std::vector<int>{1}));

    // The key goes to the window, not the button, and Qt finds the button by its mnemonic. Such a
    // click is animated and ends on a timer, so the signal is waited for instead of being expected
    // at once.
    QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);  // the "&Fast" mnemonic
    ASSERT_TRUE(WaitUntil([&] { return seen.size() == 2; }, "the second click"));
    EXPECT_EQ(seen[1], 0);

    // Click() flips the check as a user's click does (0 to 1 here), unlike Qt's own click(), which
    // leaves it alone.
    button->Click();
    EXPECT_EQ(seen.back(), 1);
}

TEST_F(ButtonTest, ReleaseOutsideNeitherClicksNorFlipsTheNextProgrammaticClick) {
    ASSERT_EQ(button->Attach(kFast, true, 2, 2, kToggleIds), 1);
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    Press(button);
    // A move carries no button of its own; the left button is passed as the one still held.
    // Leaving the button this way cancels the click.
    SendMouse(button, QEvent::MouseMove, {200, 200}, Qt::NoButton, Qt::LeftButton);
    Release(button, {200, 200});
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(button->GetCheck(), 0);
    button->click();  // a plain click() is no user click: nothing is pending
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(button->GetCheck(), 0);
    // A full click afterwards must flip again, so the cancelled press has left nothing behind in
    // either direction.
    Press(button);
    Release(button);
    EXPECT_EQ(button->GetCheck(), 1);
}

TEST_F(ButtonTest, PushButtonNeverFlipsButStoresASetCheck) {
    const auto& record = MainDialogBitmapButtons()[6];
    // Guards the index: if the table is reordered, the test stops here instead of testing another
    // button.
    ASSERT_EQ(record.controlId, 1000);
    ASSERT_EQ(button->Attach(record.controlId, record.toggle, record.focusInsetX,
                             record.focusInsetY, record.bitmapIds),
              1);
    Press(button);
    Release(button);
    EXPECT_EQ(button->GetCheck(), 0);
    // The check is stored even though clicks do not change it, and it selects the checked picture
    // just as on a toggle.
    button->SetCheck(1);
    EXPECT_EQ(button->GetCheck(), 1);
    EXPECT_EQ(button->CurrentPicture(), Pic::kNormalChecked);
}

TEST_F(ButtonTest, PictureChoiceFollowsPressedFocusedDisabledNormal) {
    ASSERT_EQ(button->Attach(kFast, true, 2, 2, kToggleIds), 1);
    EXPECT_EQ(button->CurrentPicture(), Pic::kNormal);
    button->SetCheck(1);
    EXPECT_EQ(button->CurrentPicture(), Pic::kNormalChecked);
    button->setEnabled(false);
    EXPECT_EQ(button->CurrentPicture(), Pic::kDisabledChecked);
    button->SetCheck(0);
    EXPECT_EQ(button->CurrentPicture(), Pic::kDisabled);
    // Enabling comes first because a disabled widget cannot take the focus. The check is back at
    // 0, so the unchecked picture is expected.
    button->setEnabled(true);
    button->setFocus();  // no focused pictures: the normal one, with a focus rectangle
    EXPECT_EQ(button->CurrentPicture(), Pic::kNormal);
}

TEST_F(ButtonTest, WithoutADisabledPictureTheNormalOneIsDrawnWhileDisabled) {
    CBitmapButtonPlus::PictureIds ids = kToggleIds;
    // Attach still succeeds, since it insists only on the two normal pictures.
    ids[Pic::kDisabled] = 0;
    ids[Pic::kDisabledChecked] = 0;
    ASSERT_EQ(button->Attach(kFast, true, 2, 2, ids), 1);
    button->setEnabled(false);
    EXPECT_EQ(button->CurrentPicture(), Pic::kNormal);
    // Both images are brought to RGB32 so that their pixel values can be compared directly.
    const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage normal = button->PictureImage(Pic::kNormal).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(5, 5), normal.pixel(5, 5));
    EXPECT_EQ(shown.pixel(normal.width() / 2, 20), normal.pixel(normal.width() / 2, 20));
}

TEST_F(ButtonTest, PalettesChangeRedrawsThePicturesInTheNewFaceColour) {
    ASSERT_EQ(button->Attach(kFast, true, 2, 2, kToggleIds), 1);
    QPalette p = button->palette();
    p.setColor(QPalette::Button, QColor(10, 200, 10));
    button->setPalette(p);
    // The picture is fetched again after the palette change. The pixel 4 in from the right and
    // bottom edges is plain button face.
    const QImage normal = button->PictureImage(Pic::kNormal);
    EXPECT_EQ(QColor(normal.pixel(normal.width() - 4, normal.height() - 4)), QColor(10, 200, 10));
}

TEST_F(ButtonTest, ApplicationPaletteChangeIsFollowedToo) {
    ASSERT_EQ(button->Attach(kFast, true, 2, 2, kToggleIds), 1);
    const QPalette old = QApplication::palette();
    QPalette dark = old;
    dark.setColor(QPalette::Button, QColor(40, 40, 48));
    QApplication::setPalette(dark);
    ProcessPosted();
    const QImage normal = button->PictureImage(Pic::kNormal);
    const QColor face(normal.pixel(normal.width() - 4, normal.height() - 4));
    // The colour is already in a local, so the shared application palette is put back before the
    // check and later tests do not inherit the dark one.
    QApplication::setPalette(old);
    EXPECT_EQ(face, QColor(40, 40, 48));
}

TEST_F(ButtonTest, FocusRectangleIsDrawnInsideTheInsets) {
    ASSERT_EQ(button->Attach(kFast, true, 2, 2, kToggleIds), 1);
    const QImage unfocused = button->grab().toImage();
    // The style draws focus rectangles once the keyboard has moved the focus.
    window.setAttribute(Qt::WA_KeyboardFocusChange);
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    const QImage focused = button->grab().toImage();
    EXPECT_NE(focused, unfocused);
    // Outside the insets nothing changes.
    for (int y = 0; y < focused.height(); ++y) {
        // With insets of 2, columns 0 and 1 lie outside the rectangle and must be the same with
        // and without focus.
        ASSERT_EQ(focused.pixel(0, y), unfocused.pixel(0, y));
        ASSERT_EQ(focused.pixel(1, y), unfocused.pixel(1, y));
    }
}

}  // namespace
