// The notification icon and the tray modes: without a notification area (the offscreen
// platform has none) and with the icon bookkeeping exercised through a stand-in for one.

#include <gtest/gtest.h>

#include <QSystemTrayIcon>
#include <QTimer>

#include "resources/PictureIds.h"
#include "resources/pictures/Pictures.h"
#include "tests/ui/TrayDialogFixture.h"

namespace tw {
namespace {

using test::RecordingTrayDialog;
using test::WaitUntil;

// Drives the notification icon and the three tray modes through RecordingTrayDialog and checks
// what the window and its icons look like afterwards. Cases on TrayWithoutArea ask the real
// platform, while the rest pass true to the dialog, so that SystemTrayAvailable says yes and the
// icon code runs without a tray host. Clicks are fed straight into OnTrayNotify, and hiding is
// awaited with WaitUntil because it need not be finished when showMinimized returns. Icons are
// compared as pictures drawn at 32 by 32, since QIcon has no equality of its own.
QImage Image(const QIcon& icon) { return icon.pixmap(32, 32).toImage(); }

// Handles posted events before answering, so a hide that the minimise had queued would already
// show in the caller's checks. Used where the window is expected to stay on the task bar and there
// is no change to wait for.
bool MinimiseAndSettle(QWidget& w) {
    w.showMinimized();
    test::ProcessPosted();
    return w.isMinimized();
}

class TrayWithoutArea : public testing::Test {
protected:
    void SetUp() override {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            GTEST_SKIP() << "this desktop has a notification area";
    }
};

// Each failure is reported only by the return value, and TrayIcon gives null, so a caller has to
// check the pointer before using it.
TEST_F(TrayWithoutArea, IconCallsFailSilently) {
    RecordingTrayDialog dialog;
    EXPECT_FALSE(dialog.AddTrayIcon(1145, picture::LoadIcon(picture::kTrayIcon), "Tapewise"));
    EXPECT_FALSE(dialog.ModifyTrayIcon(1145, picture::LoadIcon(picture::kTrayIconRecording)));
    EXPECT_FALSE(dialog.DeleteTrayIcon(1145));
    EXPECT_FALSE(dialog.HasTrayIcon(1145));
    EXPECT_EQ(dialog.TrayIcon(1145), nullptr);
}

// Inherits the skip in SetUp, so it applies to each mode value separately.
class TrayModeWithoutArea : public TrayWithoutArea, public testing::WithParamInterface<int> {};

TEST_P(TrayModeWithoutArea, BehavesAsTaskBarOnly) {
    RecordingTrayDialog dialog;
    dialog.ApplyTrayMode(GetParam());
    dialog.MarkInitialised();
    dialog.show();
    // The requested mode is remembered even though no icon could be added: with parameter 1,
    // TrayMode() is 1 while HasTrayIcon is false. Minimising must then not hide the window, as
    // there would be no icon to click to get it back.
    EXPECT_EQ(dialog.TrayMode(), GetParam());
    EXPECT_FALSE(dialog.HasTrayIcon(CTrayIconDialog::kTrayIconId));
    ASSERT_TRUE(MinimiseAndSettle(dialog));
    // Minimised with its task-bar button: still a visible window, nothing hidden in a tray.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.HiddenInTray());
    dialog.SetTrayIcon(true);  // the state display's flashing: harmless
    dialog.ApplyTrayMode(GetParam());
    EXPECT_TRUE(dialog.isVisible());
    dialog.showNormal();
    EXPECT_FALSE(dialog.isMinimized());
}

INSTANTIATE_TEST_SUITE_P(Modes, TrayModeWithoutArea, testing::Values(0, 1, 2));

// ---- With a stand-in for the notification area ---------------------------------------------

TEST(TrayIcon, AddModifyDeleteFollowTheirFlags) {
    RecordingTrayDialog dialog(/*fakeTray=*/true);
    const QIcon normal = picture::LoadIcon(picture::kTrayIcon);
    const QIcon recording = picture::LoadIcon(picture::kTrayIconRecording);
    const QString longTip(200, QLatin1Char('t'));
    ASSERT_TRUE(dialog.AddTrayIcon(7, normal, longTip));
    // A second add under a used id is refused and changes nothing: the tip checked below is still
    // the first one, not "again".
    EXPECT_FALSE(dialog.AddTrayIcon(7, normal, "again"));  // already there
    QSystemTrayIcon* icon = dialog.TrayIcon(7);
    ASSERT_NE(icon, nullptr);
    // The tip is cut to 127 characters: 200 go in, 127 come out.
    EXPECT_EQ(icon->toolTip(), QString(127, QLatin1Char('t')));
    EXPECT_EQ(Image(icon->icon()), Image(normal));

    EXPECT_TRUE(dialog.ModifyTrayIcon(7, recording));  // image only: the tip stays
    EXPECT_EQ(Image(icon->icon()), Image(recording));
    EXPECT_EQ(icon->toolTip(), QString(127, QLatin1Char('t')));
    EXPECT_TRUE(dialog.ModifyTrayIcon(7, QIcon(), "Tapewise"));  // tip only: the image stays
    EXPECT_EQ(Image(icon->icon()), Image(recording));
    EXPECT_EQ(icon->toolTip(), "Tapewise");
    // Id 8 was never added, and modifying does not create it.
    EXPECT_FALSE(dialog.ModifyTrayIcon(8, normal));

    EXPECT_TRUE(dialog.AddTrayIcon(9, normal, QString()));
    EXPECT_TRUE(dialog.TrayIcon(9)->toolTip().isEmpty());
    // Ids are independent. Removing 7 works once, fails the second time and leaves 9 in place.
    EXPECT_TRUE(dialog.DeleteTrayIcon(7));
    EXPECT_FALSE(dialog.DeleteTrayIcon(7));
    EXPECT_FALSE(dialog.HasTrayIcon(7));
    EXPECT_TRUE(dialog.HasTrayIcon(9));
}

// Follows one dialog through a sequence in which each step depends on the state left by the one
// before, so the order of the calls matters.
TEST(TrayIcon, TrayModeAddsTheIconOnceAndModeZeroRemovesItOnlyWhenInitialised) {
    RecordingTrayDialog dialog(true);
    dialog.ApplyTrayMode(0);  // start-up in task-bar mode: nothing
    EXPECT_FALSE(dialog.HasTrayIcon(1145));
    dialog.ApplyTrayMode(1);
    QSystemTrayIcon* icon = dialog.TrayIcon(1145);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip(), "Tapewise");
    EXPECT_EQ(Image(icon->icon()), Image(picture::LoadIcon(picture::kTrayIcon)));
    dialog.ApplyTrayMode(2);  // OK of the options again: the same icon stays
    // Comparing pointers shows that the icon was kept, not removed and added again under the same
    // id.
    EXPECT_EQ(dialog.TrayIcon(1145), icon);
    dialog.ApplyTrayMode(0);  // not initialised yet
    EXPECT_TRUE(dialog.HasTrayIcon(1145));
    dialog.MarkInitialised();
    // The same call as three lines earlier, now with effect: only MarkInitialised lies between
    // them.
    dialog.ApplyTrayMode(0);
    EXPECT_FALSE(dialog.HasTrayIcon(1145));
    dialog.ApplyTrayMode(5);  // unknown: nothing added
    EXPECT_FALSE(dialog.HasTrayIcon(1145));
}

TEST(TrayIcon, FlashingSwitchesTheImageOnlyOutsideModeZero) {
    RecordingTrayDialog dialog(true);
    dialog.ApplyTrayMode(1);
    const QImage normal = Image(picture::LoadIcon(picture::kTrayIcon));
    const QImage recording = Image(picture::LoadIcon(picture::kTrayIconRecording));
    // Without this the comparisons in the loop would pass even if the image never changed.
    ASSERT_NE(normal, recording);
    // Ends on true on purpose, so the recording image is showing when the mode is applied again
    // below and there is something to reset.
    for (bool step : {true, false, true}) {
        dialog.SetTrayIcon(step);
        EXPECT_EQ(dialog.TrayShowsRecording(), step);
        EXPECT_EQ(Image(dialog.TrayIcon(1145)->icon()), step ? recording : normal);
        EXPECT_EQ(dialog.TrayIcon(1145)->toolTip(), "Tapewise");
    }
    dialog.ApplyTrayMode(1);  // applying the mode shows the normal image again
    EXPECT_FALSE(dialog.TrayShowsRecording());
    dialog.MarkInitialised();
    dialog.ApplyTrayMode(0);
    // With the icon gone, the flashing call must not record a state either, or the flag would
    // claim an image that nothing shows.
    dialog.SetTrayIcon(true);
    EXPECT_FALSE(dialog.TrayShowsRecording());
}

TEST(TrayIcon, ModeOneMinimisesIntoTheTrayAndALeftClickBringsTheWindowBack) {
    RecordingTrayDialog dialog(true);
    dialog.ApplyTrayMode(1);
    dialog.MarkInitialised();
    dialog.show();
    for (int round = 0; round < 2; ++round) {  // the next minimise hides it again
        SCOPED_TRACE(round);
        dialog.showMinimized();
        ASSERT_TRUE(
            WaitUntil([&] { return dialog.HiddenInTray(); }, "the window to hide in the tray"));
        EXPECT_FALSE(dialog.isVisible());  // no task-bar button
        // The first round restores with a single click, the second with a double click. The window
        // is back when OnTrayNotify returns, so the checks that follow need no waiting.
        dialog.OnTrayNotify(
            1145, round == 0 ? CTrayIconDialog::kTrayLeftUp : CTrayIconDialog::kTrayLeftDouble);
        EXPECT_EQ(dialog.LastTrayIconId(), 1145);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.isMinimized());
        EXPECT_FALSE(dialog.HiddenInTray());
    }
}

TEST(TrayIcon, AModalRunSurvivesMinimisingIntoTheTray) {
    // The main window runs modally for the whole program: hiding it into the tray must not
    // end that run.
    RecordingTrayDialog dialog(true);
    dialog.ApplyTrayMode(1);
    dialog.MarkInitialised();
    bool wasHidden = false;
    QTimer steps;
    steps.setInterval(20);
    int step = 0;
    // exec() blocks, so the script runs from a timer inside its event loop. Each tick makes at
    // most one step, and only once the window has reached the state that step needs: shown, then
    // hidden in the tray, then shown again.
    QObject::connect(&steps, &QTimer::timeout, &dialog, [&] {
        if (step == 0 && dialog.isVisible()) {
            dialog.showMinimized();
            step = 1;
        } else if (step == 1 && dialog.HiddenInTray()) {
            // Noted here because the click on the next line makes the window visible again.
            wasHidden = !dialog.isVisible();
            dialog.OnTrayNotify(1145, CTrayIconDialog::kTrayLeftUp);
            step = 2;
        } else if (step == 2 && dialog.isVisible()) {
            dialog.done(5);
            step = 3;
        }
    });
    steps.start();
    // 99 differs from the expected 5, so a run that got stuck ends as a failed check on the
    // result.
    QTimer::singleShot(10000, &dialog, [&] { dialog.done(99); });  // never hang
    // Hiding a plain QDialog ends its exec(). If that happened here, the call would return before
    // step 3 and without the 5 given to done().
    const int result = dialog.exec();
    EXPECT_EQ(step, 3);
    EXPECT_TRUE(wasHidden);
    EXPECT_EQ(result, 5);
}

TEST(TrayIcon, AWindowShownMinimisedInModeOneGoesStraightIntoTheTray) {
    RecordingTrayDialog dialog(true);
    dialog.ApplyTrayMode(1);
    dialog.MarkInitialised();
    // Set before the first show, so the window never passes from normal to minimised on screen.
    // The tray mode has to notice the state at show time as well.
    dialog.setWindowState(Qt::WindowMinimized);  // started minimised
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return dialog.HiddenInTray(); }, "the window to hide in the tray"));
    EXPECT_FALSE(dialog.isVisible());
    dialog.OnTrayNotify(1145, CTrayIconDialog::kTrayLeftDown);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isMinimized());
}

TEST(TrayIcon, ModeTwoKeepsTheTaskBarButtonAndModeZeroBringsAHiddenWindowBack) {
    RecordingTrayDialog dialog(true);
    dialog.ApplyTrayMode(2);
    dialog.MarkInitialised();
    dialog.show();
    ASSERT_TRUE(MinimiseAndSettle(dialog));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.HiddenInTray());
    // Back to normal first, so that the next showMinimized is a real change of state under mode 1.
    dialog.showNormal();

    dialog.ApplyTrayMode(1);
    dialog.showMinimized();
    ASSERT_TRUE(WaitUntil([&] { return dialog.HiddenInTray(); }, "the window to hide in the tray"));
    // Both effects are needed together: removing the icon alone would leave a hidden window
    // without anything to click.
    dialog.ApplyTrayMode(0);  // the options switch to the task bar: never strand the window
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.HiddenInTray());
    EXPECT_FALSE(dialog.HasTrayIcon(1145));
}

// The same steps as in mode 1 above except for MarkInitialised, and that missing call alone keeps
// the window from being hidden.
TEST(TrayIcon, BeforeInitialisationAMinimiseStaysOnTheTaskBar) {
    RecordingTrayDialog dialog(true);
    dialog.ApplyTrayMode(1);
    dialog.show();
    ASSERT_TRUE(MinimiseAndSettle(dialog));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.HiddenInTray());
}

TEST(TrayIcon, RightClickOnTheIconOpensTheRecordingMenuOtherMessagesDoNothing) {
    RecordingTrayDialog dialog(true);
    dialog.state = RecordingMenuState{false, true, false};
    dialog.ApplyTrayMode(1);
    dialog.MarkInitialised();
    test::ShowAndActivate(&dialog);  // even an active window gets menu 151 from the icon
    // Leaves out 514, 515 and 517, the numbers that the single, double and context clicks map to
    // in ActivationReasonsMapToMouseMessages. 520, the middle click, is included and must do
    // nothing.
    for (int message : {512, 516, 518, 519, 520, 521, 600}) {
        dialog.OnTrayNotify(1145, message);
    }
    // Lets a menu that was opened through a posted event appear before the check that there is
    // none.
    test::ProcessPosted();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(dialog.isVisible());

    test::SeenMenu seen;
    test::WatchNextMenu(&seen, [](QMenu* menu) { QTest::keyClick(menu, Qt::Key_R); });
    dialog.OnTrayNotify(1145, CTrayIconDialog::kTrayRightUp);
    // Waits for the command as well as the menu, as the key press that chooses the item is only
    // sent from the watcher's timer.
    ASSERT_TRUE(WaitUntil([&] { return seen.seen && !dialog.commands.empty(); },
                          "the menu and its command"));
    EXPECT_EQ(seen.commands, (std::vector<int>{1000, 1002, 1001, 2}));
    EXPECT_EQ(dialog.commands, (std::vector<int>{1000}));
}

// This mapping turns Qt's activation reasons into the message numbers that OnTrayNotify takes. A
// reason without a counterpart gives 0.
TEST(TrayIcon, ActivationReasonsMapToMouseMessages) {
    EXPECT_EQ(CTrayIconDialog::TrayMessageFor(QSystemTrayIcon::Trigger), 514);
    EXPECT_EQ(CTrayIconDialog::TrayMessageFor(QSystemTrayIcon::DoubleClick), 515);
    EXPECT_EQ(CTrayIconDialog::TrayMessageFor(QSystemTrayIcon::Context), 517);
    EXPECT_EQ(CTrayIconDialog::TrayMessageFor(QSystemTrayIcon::MiddleClick), 520);
    EXPECT_EQ(CTrayIconDialog::TrayMessageFor(QSystemTrayIcon::Unknown), 0);
}

TEST(TrayIcon, DestroyingTheWindowRemovesItsIcons) {
    // A QPointer becomes null when its object is deleted, so this proves that the icon is
    // destroyed and not merely hidden. A raw pointer would dangle after the inner block.
    QPointer<QSystemTrayIcon> icon;
    {
        RecordingTrayDialog dialog(true);
        dialog.ApplyTrayMode(2);
        icon = dialog.TrayIcon(1145);
        ASSERT_NE(icon, nullptr);
    }
    EXPECT_TRUE(icon.isNull());
}

}  // namespace
}  // namespace tw
