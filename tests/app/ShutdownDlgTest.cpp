/*
 * Drives the shutdown countdown window and the exit action behind it, with FakePowerControl
 * recording requests in place of the system and ScriptedMessageBoxes recording boxes. The dialog
 * counts 15 seconds down and then, or on OK, checks the privilege and performs the action of its
 * mode; every tested way of cancelling performs nothing. The ExitAction tests call the same steps
 * without a window. The last test goes through LogindPowerControl to a test bus to see which calls
 * would arrive there.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "app/CShutdownDlg.h"
#include "app/ExitAction.h"
#include "platform/power/FakePowerControl.h"
#include "platform/power/LogindPowerControl.h"
#include "platform/prompt/ScriptedMessageBoxes.h"
#include "tests/support/logind/LogindTestBus.h"

namespace tw {
namespace {

using Kind = FakePowerControl::Request::Kind;

class ShutdownDlgTest : public ::testing::Test {
protected:
    // The cast is unchecked, so the id has to belong to a label; Bar and Button rely on their ids
    // in the same way.
    static QString Text(CShutdownDlg& dlg, int id) {
        return static_cast<QLabel*>(dlg.Control(id))->text();
    }
    static QProgressBar* Bar(CShutdownDlg& dlg) {
        return static_cast<QProgressBar*>(dlg.Control(CShutdownDlg::kBarId));
    }
    static QPushButton* Button(CShutdownDlg& dlg, int id) {
        return static_cast<QPushButton*>(dlg.Control(id));
    }
    // Runs the dialog modally; `during` runs inside its modal loop.
    static int RunWith(CShutdownDlg& dlg, std::function<void()> during) {
        // The zero timer fires only once exec() is running its event loop. With dlg as its
        // context, the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, &dlg, std::move(during));
        return dlg.exec();
    }
    // sendEvent delivers directly, so the press has been fully handled, and may have closed the
    // dialog, before the release is sent.
    static void Key(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    // The dialogs are given references to these two, and as fixture members they outlive a dialog
    // made in a test body.
    FakePowerControl power_;
    ScriptedMessageBoxes boxes_;
};

TEST_F(ShutdownDlgTest, ShowsTheActionOfEachModeAndStartsAtFifteen) {
    const char* texts[] = {"logoff the user (LOGOFF)", "restart the system (REBOOT)",
                           "shut down the system (SHUTDOWN)",
                           "shut down and turn power off (POWEROFF)"};
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        CShutdownDlg dlg(mode, power_, boxes_);
        EXPECT_EQ(dlg.Failed(), 0);
        // Modes start at 1, so mode 1 takes texts[0].
        EXPECT_EQ(dlg.ActionText(), texts[mode - 1]);
        EXPECT_EQ(Text(dlg, CShutdownDlg::kActionId).toStdString(), texts[mode - 1]);
        EXPECT_EQ(Text(dlg, CShutdownDlg::kCountId), QStringLiteral("15"));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Shut down"));
        EXPECT_EQ(Bar(dlg)->minimum(), 0);
        EXPECT_EQ(Bar(dlg)->maximum(), 15);
        EXPECT_EQ(Bar(dlg)->value(), 0);
        // Enter presses the default button, so Cancel has to be it. In Qt an autoDefault button
        // becomes the default when it gets the focus, which is why OK must have neither property.
        EXPECT_TRUE(Button(dlg, CShutdownDlg::kCancelId)->isDefault());
        EXPECT_FALSE(Button(dlg, CShutdownDlg::kOkId)->isDefault());
        EXPECT_FALSE(Button(dlg, CShutdownDlg::kOkId)->autoDefault());
    }
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_TRUE(power_.Requests().empty());
}

// The constructor shows the message and records the failure. A later exec() returns -1 without
// opening the window, so a caller can run the dialog without checking Failed() first.
TEST_F(ShutdownDlgTest, WrongModeShowsTheMessageAndEndsAtOnce) {
    for (int mode : {0, 5, -1, 6}) {
        SCOPED_TRACE(mode);
        // The boxes are shared by all turns of the loop, so earlier ones are dropped before
        // counting.
        boxes_.Clear();
        CShutdownDlg dlg(mode, power_, boxes_);
        ASSERT_EQ(boxes_.Count(), 1u);
        const ShownBox box = boxes_.Shown()[0];
        EXPECT_EQ(box.caption, "");
        EXPECT_EQ(box.text,
                  "Wrong parameter\nCorrect parameter is one form following:\nLOGOFF\nREBOOT\n"
                  "SHUTDOWN\nPOWEROFF");
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
        EXPECT_EQ(dlg.Failed(), -1);
        EXPECT_EQ(dlg.exec(), -1);
        EXPECT_FALSE(dlg.isVisible());
    }
    EXPECT_TRUE(power_.Requests().empty());
}

// The first fifteen ticks take the count from 15 to 0 while the bar fills from 0 to 15. Reaching 0
// does not act yet; the tick after it does, so the 0 is shown for a full interval.
TEST_F(ShutdownDlgTest, CountdownActsOnceAtTheSixteenthTick) {
    CShutdownDlg dlg(3, power_, boxes_);
    dlg.SetTickIntervalMs(3600 * 1000);  // the ticks below are the only ones
    int result = 0;
    // The window is opened with show(), which returns no result, so the result is picked up from
    // the finished signal.
    QObject::connect(&dlg, &QDialog::finished, [&](int r) { result = r; });
    dlg.show();
    for (int tick = 1; tick <= 15; ++tick) {
        dlg.Tick();
        EXPECT_EQ(dlg.RemainingSeconds(), 15 - tick);
        EXPECT_EQ(Text(dlg, CShutdownDlg::kCountId), QString::number(15 - tick));
        EXPECT_EQ(Bar(dlg)->value(), tick);
    }
    EXPECT_TRUE(power_.Requests().empty()) << "acted before the count ran out";
    EXPECT_TRUE(dlg.isVisible());

    dlg.Tick();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(result, QDialog::Accepted);
    // Two requests: the privilege check first, then the action itself. Mode 3, labelled SHUTDOWN,
    // asks for Halt; powering off is mode 4.
    ASSERT_EQ(power_.Requests().size(), 2u);
    EXPECT_EQ(power_.Requests()[0].kind, Kind::CheckPrivilege);
    EXPECT_EQ(power_.Requests()[0].action, PowerAction::Halt);
    EXPECT_EQ(power_.Performed(), std::vector<PowerAction>{PowerAction::Halt});

    // A tick that was already on its way, or a second OK, asks for nothing more.
    dlg.Tick();
    dlg.OnOK();
    EXPECT_EQ(power_.Performed().size(), 1u);
}

// Here the dialog's real timer does the ticking, shortened to 1 ms, so the sixteen ticks pass
// quickly.
TEST_F(ShutdownDlgTest, ModalRunEndedByItsOwnTimerActsExactlyOnce) {
    CShutdownDlg dlg(2, power_, boxes_);
    dlg.SetTickIntervalMs(1);
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.RemainingSeconds(), 0);
    EXPECT_EQ(power_.Performed(), std::vector<PowerAction>{PowerAction::Reboot});
    // Nothing keeps ticking after the window closed.
    QApplication::processEvents();
    EXPECT_EQ(power_.Performed().size(), 1u);
}

TEST_F(ShutdownDlgTest, OkActsAtOnce) {
    CShutdownDlg dlg(4, power_, boxes_);
    const int result = RunWith(dlg, [&] { Button(dlg, CShutdownDlg::kOkId)->click(); });
    EXPECT_EQ(result, QDialog::Accepted);
    // The count has not moved, which shows that the click acted and not the countdown.
    EXPECT_EQ(dlg.RemainingSeconds(), 15);
    EXPECT_EQ(power_.Performed(), std::vector<PowerAction>{PowerAction::PowerOff});
}

TEST_F(ShutdownDlgTest, CancelEnterAndEscapeCloseWithoutAction) {
    const struct {
        const char* name;
        std::function<void(CShutdownDlg&)> act;
    } ways[] = {
        {"Cancel button", [](CShutdownDlg& d) { Button(d, CShutdownDlg::kCancelId)->click(); }},
        {"Enter",
         [](CShutdownDlg& d) { Key(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return); }},
        {"Enter on the OK button",
         [](CShutdownDlg& d) {
             // Enter on the focused OK button must still cancel. Nobody should confirm a shutdown
             // by a key press meant for another window.
             QPushButton* ok = Button(d, CShutdownDlg::kOkId);
             ok->setFocus();
             Key(ok, Qt::Key_Return);
         }},
        {"keypad Enter", [](CShutdownDlg& d) { Key(&d, Qt::Key_Enter); }},
        {"Escape", [](CShutdownDlg& d) { Key(&d, Qt::Key_Escape); }},
        {"close box", [](CShutdownDlg& d) { d.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        CShutdownDlg dlg(1, power_, boxes_);
        // With an hour between ticks the countdown cannot end the run, so the result comes from
        // the tested key or click.
        dlg.SetTickIntervalMs(3600 * 1000);
        bool stillOpen = false;
        const int result = RunWith(dlg, [&] {
            way.act(dlg);
            // Did the key reach nothing? Then end the run so the test does not hang.
            if (dlg.isVisible()) {
                stillOpen = true;
                // 99 differs from both Accepted and Rejected, so a run ended here cannot pass for
                // a cancelled one.
                dlg.done(99);
            }
        });
        EXPECT_FALSE(stillOpen);
        EXPECT_EQ(result, QDialog::Rejected);
    }
    EXPECT_TRUE(power_.Requests().empty());
}

// Each row gives the mode, the privilege answer, the expected return value and the actions
// performed. Either refusal code, -1 or -2, becomes -1 and stops before the action; modes without
// an action return 0 and do nothing.
TEST(ExitAction, RefusedPrivilegeMeansNoSystemRequest) {
    const struct {
        int mode;
        int privilege;
        int expected;
        std::vector<PowerAction> performed;
    } cases[] = {
        {1, -2, 0, {PowerAction::LogOff}},  // log off needs no privilege
        {2, 0, 0, {PowerAction::Reboot}},
        {2, -2, -1, {}},
        {3, -1, -1, {}},
        {4, -2, -1, {}},
        {4, 0, 0, {PowerAction::PowerOff}},
        {0, 0, 0, {}},  // no action for these modes
        {5, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " privilege " +
                     std::to_string(c.privilege));
        FakePowerControl power;
        power.privilegeCode = c.privilege;
        EXPECT_EQ(PerformExitAction(c.mode, power), c.expected);
        EXPECT_EQ(power.Performed(), c.performed);
    }
}

// The return value speaks only of the privilege step. A request that was sent and then refused
// still gives 0, so 0 does not prove that the system is going down.
TEST(ExitAction, SystemRefusingTheRequestStillCountsAsDone) {
    FakePowerControl power;
    power.performCode = -1;
    EXPECT_EQ(PerformExitAction(2, power), 0);
    EXPECT_EQ(power.Performed().size(), 1u);
}

// EnableShutdownPrivilege passes -1 and -2 on separately, while PerformExitAction folds them into
// one -1. Logging off, mode 1, gives 0 even with a refusal set.
TEST(ExitAction, PrivilegeResultsKeepTheirMeaning) {
    FakePowerControl power;
    EXPECT_EQ(EnableShutdownPrivilege(3, power), 0);
    power.privilegeCode = -1;
    EXPECT_EQ(EnableShutdownPrivilege(3, power), -1);
    power.privilegeCode = -2;
    EXPECT_EQ(EnableShutdownPrivilege(3, power), -2);
    EXPECT_EQ(EnableShutdownPrivilege(1, power), 0);
}

// The whole path down to the bus: what logind would receive.
TEST(ExitActionOverLogind, OnlyAnUnconditionalYesLeadsToTheActionCall) {
    std::string error;
    test::LogindTestBus* bus = test::LogindTestBus::Get(error);
    // Stops here with the reason if the bus could not be started, since bus is used right below.
    ASSERT_NE(bus, nullptr) << error;
    LogindPowerControl power(bus->Client());
    const struct {
        int mode;
        const char* query;
        const char* action;
    } modes[] = {
        {2, "CanReboot", "Reboot"}, {3, "CanHalt", "Halt"}, {4, "CanPowerOff", "PowerOff"}};
    for (const auto& m : modes) {
        for (const char* answer : {"yes", "no", "challenge"}) {
            SCOPED_TRACE(std::string(m.action) + " / " + answer);
            // Clears the calls of the previous round; otherwise the counts below would add up.
            bus->Reset();
            bus->StandIn().SetAnswer(QString::fromLatin1(answer));
            const bool yes = std::string(answer) == "yes";
            // "challenge" means that logind would first ask somebody to authenticate. Nobody may
            // be there to answer, so it counts as a refusal.
            EXPECT_EQ(PerformExitAction(m.mode, power), yes ? 0 : -1);
            const auto calls = bus->StandIn().Calls();
            // One call is the query alone; the action call follows only after "yes".
            ASSERT_EQ(calls.size(), yes ? 2u : 1u);
            EXPECT_EQ(calls[0].method, QString::fromLatin1(m.query));
            if (yes) {
                EXPECT_EQ(calls[1].method, QString::fromLatin1(m.action));
                // The false argument is logind's interactive flag. Together with the message flag
                // checked next, it keeps the request from opening a password prompt.
                EXPECT_EQ(calls[1].arguments, QVariantList{false});
                EXPECT_FALSE(calls[1].interactiveAllowed);
            }
        }
    }
}

}  // namespace
}  // namespace tw
