// The main window's control tooltips and the stop's wait cursor.

#include <gtest/gtest.h>

#include <QCursor>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <algorithm>
#include <map>

#include "resources/StringTable.h"
#include "tests/ui/QtTestHelpers.h"
#include "ui/ControlToolTips.h"
#include "ui/WaitCursor.h"

namespace tw {
namespace {

// A window with a control for every id of the main window's template that can carry a
// tooltip, plus the ids without a string and ids outside the range.
class ToolTipWindow : public testing::Test {
protected:
    void SetUp() override {
        window_.resize(400, 300);
        for (int id = 995; id <= 1034; ++id) {
            auto* label = new QLabel(QString::number(id), &window_);
            label->setGeometry((id % 10) * 30, (id / 10 % 10) * 20, 28, 18);
            controls_[id] = label;
        }
        controls_[2] = new QLabel("Exit", &window_);
        controls_.erase(1024);  // a control the window does not have
        window_.show();
    }
    void TearDown() override { QToolTip::hideText(); }

    // Asks the control for its tooltip as hovering does; the text shown, or empty.
    QString Hover(int id) {
        // Hiding runs on a short timer of its own.
        QToolTip::hideText();
        if (!test::HoldsWithin([] { return !QToolTip::isVisible(); })) return "still shown";
        QWidget* w = controls_.at(id);
        QHelpEvent e(QEvent::ToolTip, QPoint(3, 3), w->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(w, &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    QWidget window_;
    std::map<int, QWidget*> controls_;
};

TEST_F(ToolTipWindow, OneToolPerControlWithTheStringOfItsId) {
    ControlToolTips tips;
    tips.Register(controls_);
    std::vector<int> expected;
    for (int id = 1000; id <= 1027; ++id) {
        if (id == 1003 || id == 1011 || id == 1012 || id == 1024) continue;
        expected.push_back(id);
    }
    EXPECT_EQ(tips.RegisteredIds(), expected);
    for (int id : expected) {
        SCOPED_TRACE(id);
        const QString text = QString::fromStdString(LoadString(static_cast<unsigned>(id)));
        ASSERT_FALSE(text.isEmpty());
        EXPECT_EQ(tips.ToolText(id), text);
        EXPECT_EQ(controls_[id]->toolTip(), text);
    }
    for (int id : {2, 995, 999, 1003, 1011, 1012, 1028, 1034}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(tips.ToolText(id).isEmpty());
        EXPECT_TRUE(controls_[id]->toolTip().isEmpty());
    }
    EXPECT_EQ(tips.ToolText(1000), "Start recording");
    EXPECT_EQ(tips.ToolText(1027), "Audio input");
}

TEST_F(ToolTipWindow, SwitchedOffNoTooltipAppearsAndOnAgainTheyReturn) {
    ControlToolTips tips;
    tips.Register(controls_);
    EXPECT_TRUE(tips.Active());
    const QString shown = Hover(1000);
    if (shown.isEmpty()) GTEST_SKIP() << "the platform shows no tooltips";
    EXPECT_EQ(shown, "Start recording");

    tips.SetActive(false);  // a tooltip on the screen goes too
    EXPECT_TRUE(test::WaitUntil([] { return !QToolTip::isVisible(); }, "the tooltip to hide"));
    for (int id : {1000, 1009, 1016, 1027}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Hover(id).isEmpty());
        EXPECT_FALSE(tips.ToolText(id).isEmpty());  // still registered
    }
    tips.SetActive(true);
    EXPECT_EQ(Hover(1009), QString::fromStdString(LoadString(1009)));
}

TEST_F(ToolTipWindow, RegisteringFromALookupAndAgainReplacesTheTools) {
    ControlToolTips tips;
    tips.Register([this](int id) -> QWidget* { return id == 1001 ? controls_[1001] : nullptr; });
    EXPECT_EQ(tips.RegisteredIds(), std::vector<int>{1001});
    tips.SetActive(false);
    tips.Register(controls_);
    EXPECT_TRUE(tips.Active());
    EXPECT_EQ(tips.RegisteredIds().size(), 24u);
}

TEST_F(ToolTipWindow, AControlThatGoesAwayIsDropped) {
    ControlToolTips tips;
    tips.Register(controls_);
    delete controls_[1016];
    controls_.erase(1016);
    const auto ids = tips.RegisteredIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1016), 0);
    EXPECT_TRUE(tips.ToolText(1016).isEmpty());
    tips.SetActive(false);  // and nothing touches the deleted control
}

// ---- Wait cursor ---------------------------------------------------------------------------

TEST(TrayWaitCursor, ShownOnceRestoredOnceAndOnDestruction) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        WaitCursor cursor;
        cursor.Show();
        cursor.Show();  // a second Stop press while stopping
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_TRUE(cursor.Shown());
        cursor.Restore();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        cursor.Restore();  // restoring again must not pop someone else's cursor
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        cursor.Set(true);
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // the window went mid-stop
}

TEST(TrayWaitCursor, LeavesAnOuterOverrideCursorInPlace) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    {
        WaitCursor cursor;
        cursor.Set(true);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        cursor.Set(false);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        cursor.Restore();
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    }
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace
}  // namespace tw
