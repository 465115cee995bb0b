/*
 * Exercises QtMessageBoxes with real Qt widgets on the user-interface thread, which needs a
 * QApplication made beforehand. The Alert tests queue boxes, sometimes from a worker thread, and
 * then run events until the boxes are visible as children of the fixture's window or, in one test,
 * among the top-level widgets. Ask() and ShowLongText() block until their box is answered, so
 * those tests start a repeating timer first. Its handler finds the box from inside the modal loop,
 * records what it shows and answers it, and the checks follow once the call has returned.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Wait.h"
#include "ui/QtMessageBoxes.h"

namespace tw {
namespace {

using namespace std::chrono_literals;

// The window is a member, so a new one is built for every test and serves as the parent of the
// boxes. Looking for boxes among its children keeps boxes of other parents out of the counts.
class QtMessageBoxesTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.setWindowTitle("main window");
        window_.resize(300, 200);
        window_.show();
    }

    void TearDown() override {
        // findChildren returns a list of its own, so deleting a box, which takes it out of the
        // window's children, does not disturb the loop. This clears boxes a test left open or a
        // failed assertion left behind.
        for (QMessageBox* box : window_.findChildren<QMessageBox*>()) delete box;
    }

    // Leaves out boxes that exist but are not shown. The pointers own nothing and hold only until
    // events run that may delete a box.
    std::vector<QMessageBox*> VisibleBoxes() const {
        std::vector<QMessageBox*> boxes;
        for (QMessageBox* box : window_.findChildren<QMessageBox*>())
            if (box->isVisible()) boxes.push_back(box);
        return boxes;
    }

    QWidget window_;
};

TEST_F(QtMessageBoxesTest, AlertFromAWorkerReturnsAtOnceAndTheBoxShowsOnTheUiThread) {
    QtMessageBoxes boxes(&window_);
    std::promise<void> returned;
    std::thread worker([&] {
        boxes.Alert("Tapewise - acmStreamConvert", "The requested operation cannot be performed.",
                    MsgIcon::Warning);
        returned.set_value();
    });
    // The user-interface thread runs no events while it waits here: a worker that waited for
    // it would never return.
    std::future<void> done = returned.get_future();
    // wait_for blocks this thread without handling events, so a ready future proves that Alert
    // came back without help from the event loop.
    const bool returnedInTime =
        done.wait_for(test::ScaledDeadline(10s)) == std::future_status::ready;
    // A worker that does wait for it gets the events now, so that the join below returns.
    if (!returnedInTime)
        test::HoldsWithin([&] { return done.wait_for(0s) == std::future_status::ready; });
    worker.join();
    ASSERT_TRUE(returnedInTime);
    // No event has run here since Alert was called, so the box must not even have been created,
    // let alone shown. Creating it on the worker would break Qt's rule that widgets live on the
    // application's main thread.
    EXPECT_TRUE(window_.findChildren<QMessageBox*>().isEmpty());

    ASSERT_TRUE(test::WaitUntil([&] { return !VisibleBoxes().empty(); }, "the box to show"));
    ASSERT_EQ(VisibleBoxes().size(), 1u);
    // The QPointer turns null when the box is destroyed, which is what the last check of this test
    // waits for.
    QPointer<QMessageBox> box = VisibleBoxes().front();
    EXPECT_EQ(box->windowTitle(), "Tapewise - acmStreamConvert");
    EXPECT_EQ(box->text(), "The requested operation cannot be performed.");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->parentWidget(), &window_);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
    EXPECT_EQ(box->buttons().size(), 1);

    // Closed, the box goes away by itself.
    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            // Qt holds back deleteLater() requests from a plain processEvents() outside an event
            // loop, so they are delivered here by name. Without this line the box could stay alive
            // until the wait ran out.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return box.isNull();
        },
        "the box to be deleted"));
}

TEST_F(QtMessageBoxesTest, AlertsKeepTheirTextsAndIconsAndDoNotWaitForEachOther) {
    struct Case {
        MsgIcon icon;
        QMessageBox::Icon shown;
        const char* text;
    } const cases[] = {
        {MsgIcon::None, QMessageBox::NoIcon, "none"},
        {MsgIcon::Information, QMessageBox::Information, "information"},
        {MsgIcon::Warning, QMessageBox::Warning, "warning \xc3\xa9"},  // UTF-8 survives
        {MsgIcon::Error, QMessageBox::Critical, "error"},
        {MsgIcon::Question, QMessageBox::Question, "question"},
    };
    QtMessageBoxes boxes(&window_);
    // The lambda takes cases and boxes by reference, which holds because the worker is joined
    // before either goes out of scope.
    std::thread worker([&] {
        for (const Case& c : cases) boxes.Alert("Audio input", c.text, c.icon);
    });
    worker.join();  // five boxes queued, none shown yet, no one waited
    // All five boxes must be visible at the same moment. If one alert waited for the one before it
    // to be closed, the count would stay at 1, because nothing here closes a box.
    ASSERT_TRUE(test::WaitUntil([&] { return VisibleBoxes().size() == std::size(cases); },
                                "every box to show"));
    for (const Case& c : cases) {
        // The two bytes c3 a9 decode to the single character é. Had Alert read its text as
        // Latin-1, the box would show two characters and the search below would find nothing.
        const QString text = QString::fromUtf8(c.text);
        QMessageBox* found = nullptr;
        // Boxes are matched by text, so the test does not depend on the order in which they were
        // created.
        for (QMessageBox* box : VisibleBoxes())
            if (box->text() == text) found = box;
        ASSERT_NE(found, nullptr) << c.text;
        EXPECT_EQ(found->icon(), c.shown) << c.text;
        EXPECT_EQ(found->windowTitle(), "Audio input");
    }
}

TEST_F(QtMessageBoxesTest, AlertWithoutParentWindowStandsAlone) {
    QtMessageBoxes boxes;
    boxes.Alert("Tapewise", "no owner", MsgIcon::Information);
    QPointer<QMessageBox> shown;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            // A box without a parent cannot be found through window_, so all top-level widgets are
            // searched. The cast drops the test window itself, which is one of them.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) shown = box;
            return !shown.isNull();
        },
        "the box without an owner to show"));
    EXPECT_EQ(shown->parentWidget(), nullptr);
    EXPECT_EQ(shown->text(), "no owner");
    // TearDown deletes children of window_ and would miss this box. Left open, it would also turn
    // up in the top-level searches of later tests.
    delete shown.data();
}

TEST_F(QtMessageBoxesTest, AlertsStillQueuedWhenTheBoxesGoAwayAreDropped) {
    {
        // The inner scope destroys the object before any event has run, while the alert is still
        // queued.
        QtMessageBoxes boxes(&window_);
        boxes.Alert("Tapewise", "dropped", MsgIcon::Warning);
    }
    // Gives the queued alert its chance to run. A box created by it would be a child of window_
    // and fail the check below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window_.findChildren<QMessageBox*>().isEmpty());
}

// How the test answers the box Ask() shows.
enum class Action { Click, Escape, Close };

struct AskCase {
    const char* name;
    MsgButtons buttons;
    Action action;
    QMessageBox::StandardButton clicked;  // for Action::Click
    MsgAnswer expected;
    std::vector<QMessageBox::StandardButton> shownButtons;  // first one is the default
};

// Shown in failure messages instead of the bytes of the case.
void PrintTo(const AskCase& c, std::ostream* os) { *os << c.name; }

class QtMessageBoxesAsk : public QtMessageBoxesTest,
                          public ::testing::WithParamInterface<AskCase> {};

TEST_P(QtMessageBoxesAsk, ReturnsTheButtonChosen) {
    const AskCase& c = GetParam();
    QtMessageBoxes boxes(&window_);

    // Answers the box as soon as it is up, from the modal loop Ask() runs.
    QString title, text;
    // These start values differ from what the checks expect, so a box that was not examined cannot
    // pass by accident.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool modal = false;
    QWidget* parent = nullptr;
    std::vector<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        if (!box) return;
        // Stopped before the answer, because handling the answer may run events and another tick
        // would append the buttons a second time.
        answer.stop();
        // Everything is copied out while the box is open, since it may be gone when Ask() returns.
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        modal = box->isModal();
        parent = box->parentWidget();
        for (QAbstractButton* b : box->buttons()) buttons.push_back(box->standardButton(b));
        defaultButton = box->standardButton(box->defaultButton());
        switch (c.action) {
            case Action::Click:
                // button() returns null for a button the box lacks, so a Click case must name one
                // of its shownButtons.
                box->button(c.clicked)->click();
                break;
            case Action::Escape: {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(box, &escape);
                break;
            }
            case Action::Close:
                box->close();
                break;
        }
    });
    // Must come before Ask(), which does not return until the box is answered. The timer repeats
    // because the first ticks may find no visible box yet.
    answer.start();

    const MsgAnswer got =
        boxes.Ask("Tapewise", "File a.wav already exists, should it be overwritten?",
                  MsgIcon::Question, c.buttons);
    answer.stop();

    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(title, "Tapewise");
    EXPECT_EQ(text, "File a.wav already exists, should it be overwritten?");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_TRUE(modal);
    EXPECT_EQ(parent, &window_);
    // The order of buttons in the box depends on the platform's style, so both lists are sorted
    // before they are compared. The expected list is sorted as a copy, so that front() of the
    // original still names the default button.
    std::sort(buttons.begin(), buttons.end());
    std::vector<QMessageBox::StandardButton> expectedButtons = c.shownButtons;
    std::sort(expectedButtons.begin(), expectedButtons.end());
    EXPECT_EQ(buttons, expectedButtons);
    EXPECT_EQ(defaultButton, c.shownButtons.front());
}

using B = QMessageBox;
// Leaving the box without a button counts as Cancel where there is one, as No for Yes/No and as Ok
// for Ok alone. The case names become test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, QtMessageBoxesAsk,
    ::testing::Values(
        AskCase{"OkClickOk", MsgButtons::Ok, Action::Click, B::Ok, MsgAnswer::Ok, {B::Ok}},
        AskCase{"OkEscape", MsgButtons::Ok, Action::Escape, B::NoButton, MsgAnswer::Ok, {B::Ok}},
        AskCase{"OkCancelClickOk",
                MsgButtons::OkCancel,
                Action::Click,
                B::Ok,
                MsgAnswer::Ok,
                {B::Ok, B::Cancel}},
        AskCase{"OkCancelEscape",
                MsgButtons::OkCancel,
                Action::Escape,
                B::NoButton,
                MsgAnswer::Cancel,
                {B::Ok, B::Cancel}},
        AskCase{"YesNoClickYes",
                MsgButtons::YesNo,
                Action::Click,
                B::Yes,
                MsgAnswer::Yes,
                {B::Yes, B::No}},
        AskCase{"YesNoClickNo",
                MsgButtons::YesNo,
                Action::Click,
                B::No,
                MsgAnswer::No,
                {B::Yes, B::No}},
        AskCase{"YesNoClose",
                MsgButtons::YesNo,
                Action::Close,
                B::NoButton,
                MsgAnswer::No,
                {B::Yes, B::No}},
        AskCase{"YesNoCancelClickNo",
                MsgButtons::YesNoCancel,
                Action::Click,
                B::No,
                MsgAnswer::No,
                {B::Yes, B::No, B::Cancel}},
        AskCase{"YesNoCancelEscape",
                MsgButtons::YesNoCancel,
                Action::Escape,
                B::NoButton,
                MsgAnswer::Cancel,
                {B::Yes, B::No, B::Cancel}},
        AskCase{"RetryCancelClickRetry",
                MsgButtons::RetryCancel,
                Action::Click,
                B::Retry,
                MsgAnswer::Retry,
                {B::Retry, B::Cancel}},
        AskCase{"RetryCancelClose",
                MsgButtons::RetryCancel,
                Action::Close,
                B::NoButton,
                MsgAnswer::Cancel,
                {B::Retry, B::Cancel}}),
    [](const ::testing::TestParamInfo<AskCase>& info) { return std::string(info.param.name); });

TEST_F(QtMessageBoxesTest, LongTextFallsBackToAPlainBox) {
    QtMessageBoxes boxes(&window_);
    QString text;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) {
                // Stopped before the click, so that the text is taken once and no later tick looks
                // for another box.
                answer.stop();
                text = b->text();
                b->button(QMessageBox::Ok)->click();
                return;
            }
    });
    answer.start();
    boxes.ShowLongText("Tapewise - Incorrect command-line options", "Usage: Tapewise\r\n",
                       MsgIcon::Warning);
    // Read directly after the call with no further wait, so ShowLongText must have stayed until
    // its box was answered. The line ending \r\n has to arrive unchanged.
    EXPECT_EQ(text, "Usage: Tapewise\r\n");
}

}  // namespace
}  // namespace tw
