/*
 * Drives CStaticMO and CActiveLabel with synthetic mouse, key and leave events and checks the
 * resulting signals, colours, cursor, font and geometry. The pointer signals and the click made by
 * the space bar are posted, so a test runs ProcessPosted before it reads their effect, while a
 * mouse click is seen at once. The LabelTest fixture supplies an active window with an attached
 * label and keeps the focus on a second widget, so that a test can watch the label gain and lose
 * it.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "tests/ui/QtTestHelpers.h"
#include "ui/CActiveLabel.h"
#include "ui/CStaticMO.h"

using namespace tw;
using namespace tw::test;

namespace {

// The window is a value member and owns label and other as its child widgets, so the raw pointers
// are never deleted here.
class LabelTest : public testing::Test {
protected:
    void SetUp() override {
        window.resize(300, 100);
        label = new CActiveLabel("choose file format", &window);
        label->setGeometry(20, 20, 200, 20);
        other = new QWidget(&window);
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(20, 60, 50, 20);
        window.show();
        QApplication::setActiveWindow(&window);
        // A widget's hasFocus() is true only in the active window, so the focus tests depend on
        // this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();  // the label, first in the tab order, took the focus at activation
        label->Attach();
    }
    QWidget window;
    CActiveLabel* label = nullptr;
    QWidget* other = nullptr;
};

// The base class reports entering and leaving through posted events, in order.
TEST(StaticMO, MovesPostEnteredOnceAndLeftWhenOutside) {
    QWidget window;
    auto* label = new CStaticMO("x", &window);
    label->setGeometry(0, 0, 50, 20);
    window.show();
    QSignalSpy entered(label, &CStaticMO::pointerEntered);
    QSignalSpy left(label, &CStaticMO::pointerLeft);

    Move(label, {5, 5});
    EXPECT_TRUE(label->PointerInside());
    EXPECT_EQ(entered.count(), 0);  // posted, not sent
    // The second move comes before the first posted event is delivered. The label already counts
    // the pointer as inside, so only one pointerEntered follows.
    Move(label, {6, 6});
    ProcessPosted();
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 0);

    Move(label, {80, 5});  // a move outside, as seen while a button is held
    EXPECT_FALSE(label->PointerInside());
    ProcessPosted();
    EXPECT_EQ(left.count(), 1);

    Move(label, {5, 5});
    // The move to (5, 5) has set the inside state again, so this event must clear it and post the
    // second pointerLeft. Both signals are still in the queue until ProcessPosted runs.
    QEvent leave(QEvent::Leave);  // the pointer left without a move outside being seen
    QApplication::sendEvent(label, &leave);
    ProcessPosted();
    EXPECT_EQ(entered.count(), 2);
    EXPECT_EQ(left.count(), 2);
    EXPECT_FALSE(label->PointerInside());
}

TEST_F(LabelTest, DefaultsAreBlueTextStyle16AndTheHandCursor) {
    EXPECT_EQ(label->Style(), unsigned(CActiveLabel::kFocusOnClick));
    EXPECT_EQ(label->TextColour(), QColor(0, 0, 255));
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(label->font().underline());
}

TEST_F(LabelTest, HoverColourWhileInsideWithStyleBit2) {
    // The first argument of SetStyle names the bits to clear, the second the bits to set.
    label->SetStyle(0, CActiveLabel::kHoverColour);
    Move(label, {5, 5});
    ProcessPosted();
    EXPECT_EQ(label->TextColour(), QColor(255, 0, 0));
    // The palette is checked as well as TextColour() because QLabel draws its text with the
    // palette's WindowText colour.
    EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    ProcessPosted();
    EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(LabelTest, NoHoverColourWithoutStyleBit2) {
    Move(label, {5, 5});
    ProcessPosted();
    EXPECT_TRUE(label->PointerInside());
    EXPECT_EQ(label->TextColour(), QColor(0, 0, 255));
}

TEST_F(LabelTest, ClickTakesTheFocusAndShowsTheFocusColourUntilTheFocusLeaves) {
    QSignalSpy clicks(label, &CActiveLabel::clicked);
    Press(label);
    Release(label);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(label->IsFocused());
    EXPECT_TRUE(label->hasFocus());
    EXPECT_EQ(label->TextColour(), QColor(0, 0, 128));

    // Losing the keyboard focus clears the label's own focused mark and brings back the normal
    // colour, without ProcessPosted.
    other->setFocus();
    EXPECT_FALSE(label->IsFocused());
    EXPECT_EQ(label->TextColour(), QColor(0, 0, 255));

    // This bit suppresses only the colour: the press below still marks the label as focused.
    label->SetStyle(0, CActiveLabel::kNoFocusColour);
    Press(label);
    EXPECT_TRUE(label->IsFocused());
    EXPECT_EQ(label->TextColour(), QColor(0, 0, 255));
}

TEST_F(LabelTest, WithoutStyleBit16AClickLeavesTheKeyboardFocusWhereItWas) {
    // Without this bit the label's own mark and Qt's keyboard focus part company: IsFocused()
    // turns true while hasFocus() stays with the other widget.
    label->SetStyle(CActiveLabel::kFocusOnClick, 0);
    other->setFocus();
    Press(label);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_TRUE(label->IsFocused());  // still drawn as the clicked label
}

TEST_F(LabelTest, SpaceBarOnTheFocusedLabelClicksIt) {
    QSignalSpy clicks(label, &CActiveLabel::clicked);
    label->setFocus();
    Key(label, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 0);  // the click is posted
    ProcessPosted();
    EXPECT_EQ(clicks.count(), 1);
    // The queue is run again after the other key, since a wrongly posted click would not show in
    // the count before that.
    Key(label, QEvent::KeyPress, Qt::Key_A);
    ProcessPosted();
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(LabelTest, DoubleClickAddsNoSecondClick) {
    QSignalSpy clicks(label, &CActiveLabel::clicked);
    Press(label);
    Release(label);
    // Qt reports the second press of a double click as an event of its own kind, and the label
    // must not count it as another click.
    DoubleClick(label);
    Release(label);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(LabelTest, SetStyleRejectsOverlappingBitsAndRebuildsTheUnderlinedFont) {
    // A bit named both to clear and to set makes the call return 0 and change nothing.
    EXPECT_EQ(label->SetStyle(CActiveLabel::kUnderline, CActiveLabel::kUnderline), 0);
    EXPECT_EQ(label->Style(), unsigned(CActiveLabel::kFocusOnClick));
    EXPECT_EQ(label->SetStyle(0, CActiveLabel::kUnderline), 1);
    EXPECT_TRUE(label->font().underline());
    // The third argument, false, leaves out the redraw. The two cleared bits and the new one take
    // effect in Style() at once, while the font is not rebuilt.
    EXPECT_EQ(label->SetStyle(CActiveLabel::kUnderline | CActiveLabel::kFocusOnClick,
                              CActiveLabel::kNormalCursor, false),
              1);
    EXPECT_EQ(label->Style(), unsigned(CActiveLabel::kNormalCursor));
    EXPECT_TRUE(label->font().underline());  // no redraw: the font stays
}

TEST_F(LabelTest, SizeToTextKeepsTheEdgeThatTheAlignmentNames) {
    const QFontMetrics metrics(label->font());
    const int textWidth = metrics.horizontalAdvance("Wide label text here");

    label->setText("Wide label text here");
    label->SetStyle(0, CActiveLabel::kSizeToText);  // left aligned: left edge kept
    EXPECT_EQ(label->geometry().left(), 20);
    EXPECT_EQ(label->geometry().top(), 20);
    EXPECT_NEAR(label->width(), textWidth, 2);

    auto* right = new CActiveLabel("-", &window);
    right->setAlignment(Qt::AlignRight | Qt::AlignTop);
    right->setGeometry(100, 10, 100, 30);
    right->SetStyle(0, CActiveLabel::kSizeToText);
    right->SetText("Wide label text here");
    // QRect::right() is left + width - 1, so the edge to keep is 100 + 100 - 1 = 199.
    EXPECT_EQ(right->geometry().right(), 199);
    EXPECT_EQ(right->geometry().top(), 10);

    auto* centred = new CActiveLabel("-", &window);
    centred->setAlignment(Qt::AlignCenter);
    centred->setGeometry(100, 10, 100, 30);
    centred->SetStyle(0, CActiveLabel::kSizeToText);
    centred->SetText("Wide label text here");
    const QRect g = centred->geometry();
    // The centre to keep is 100 + 100 / 2 = 150 across and 10 + 30 / 2 = 25 down; the tolerance of
    // 1 allows for rounding when the new size is odd.
    EXPECT_NEAR(g.left() + g.width() / 2.0, 150, 1);
    EXPECT_NEAR(g.top() + g.height() / 2.0, 25, 1);
}

TEST_F(LabelTest, SetTextReplacesTheTextAndKeepsTheLabelVisible) {
    label->SetText("PCM\n44.100 kHz, 16 Bit, Stereo");
    EXPECT_EQ(label->text(), "PCM\n44.100 kHz, 16 Bit, Stereo");
    EXPECT_TRUE(label->isVisible());
    // This copy is taken before the underline bit is set, so the underline found after SetFont
    // must come from the style and not from the font passed in.
    QFont big = label->font();
    big.setPointSize(big.pointSize() + 4);
    label->SetStyle(0, CActiveLabel::kUnderline);
    label->SetFont(big);
    EXPECT_EQ(label->font().pointSize(), big.pointSize());
    EXPECT_TRUE(label->font().underline());
    EXPECT_TRUE(label->isVisible());
}

TEST_F(LabelTest, StyleBit32KeepsTheNormalCursor) {
    auto* plain = new CActiveLabel("x", &window);
    plain->SetStyle(0, CActiveLabel::kNormalCursor);
    plain->Attach();
    // Qt sets WA_SetCursor when a widget is given a cursor of its own, so its absence shows that
    // Attach installed none.
    EXPECT_FALSE(plain->testAttribute(Qt::WA_SetCursor));
}

TEST_F(LabelTest, DisabledLabelUsesTheDisabledColourAndRecoversWhenEnabled) {
    // The expected colour is read before disabling, so the test depends on no particular theme.
    const QColor disabledText = label->palette().color(QPalette::Disabled, QPalette::WindowText);
    label->setEnabled(false);
    EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::WindowText), disabledText);
    label->setEnabled(true);
    EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 255));
}

}  // namespace

// Labels get their text before their window is first shown (the format description at
// start-up); they must still appear with the window, and one hidden on purpose stays hidden.
TEST(ActiveLabel, TextSetBeforeTheWindowIsShownStillShowsAndHiddenStaysHidden) {
    // The LabelTest fixture does not fit here, because its SetUp shows the window before the test
    // body can set any text.
    QWidget window;
    auto* label = new CActiveLabel("choose file format", &window);
    auto* hidden = new CActiveLabel("-", &window);
    hidden->hide();
    label->SetText("PCM\n44,100 Hz, 16 Bit, Stereo");
    label->SetFont(QFont(label->font().family(), 9));
    // Before window.show() isVisible() is false for both labels, so it cannot tell this one,
    // hidden on purpose, from the one that is to appear with the window.
    hidden->SetText("still hidden");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), "PCM\n44,100 Hz, 16 Bit, Stereo");
    EXPECT_FALSE(hidden->isVisible());
}
