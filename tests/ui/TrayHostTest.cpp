// The notification icon on a real X server with a real notification area: a private Xvfb
// display with the small tray host "trayer". The icon must appear (be embedded in the tray),
// a minimised window in tray mode 1 must leave the screen, and the icon's click must bring
// it back. This binary makes its own QApplication on that display (xcb platform), never on
// the user's desktop; it skips when Xvfb, trayer or the xcb platform is missing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTest>

#include "tests/RequireTools.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/qt/ProcessEventsWhileWaiting.h"
#include "tests/ui/PrivateDesktop.h"
#include "tests/ui/QtTestHelpers.h"
#include "ui/CTrayIconDialog.h"

namespace tw {
namespace {

using test::Child;
using test::OnPath;

class TrayHostDialog : public CTrayIconDialog {};

TEST(TrayHost, IconAppearsInARealNotificationAreaAndBringsTheWindowBack) {
    if (!OnPath("Xvfb")) TW_SKIP_WITHOUT_TOOL("Xvfb is not installed");
    if (!OnPath("trayer")) TW_SKIP_WITHOUT_TOOL("the tray host trayer is not installed");
    test::XvfbServer xvfb;
    const std::string display = xvfb.Start("800x600x24");
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Never reach a notification service of the user's own session bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    unsetenv("WAYLAND_DISPLAY");

    static int argc = 1;
    static char name[] = "test_ui_tray_host";
    static char* argv[] = {name, nullptr};
    // Its own application, not the Qt test application: xcb on this private display.
    QApplication app(argc, argv);
    test::ProcessEventsWhileWaiting();  // a wait after it sleeps again (no application)
    if (QApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "no xcb platform";

    {
        // Before the tray host runs there is no notification area: the calls fail.
        TrayHostDialog dialog;
        EXPECT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
        dialog.ApplyTrayMode(1);
        EXPECT_FALSE(dialog.HasTrayIcon(1145));
    }

    Child trayer;
    ASSERT_TRUE(trayer.Start({"trayer", "--expand", "true", "--widthtype", "request"}));
    ASSERT_TRUE(
        test::WaitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, "the tray host"))
        << "the tray host did not take the notification area";

    TrayHostDialog dialog;
    dialog.ApplyTrayMode(1);
    dialog.MarkInitialised();
    ASSERT_TRUE(dialog.HasTrayIcon(1145));
    QSystemTrayIcon* icon = dialog.TrayIcon(1145);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->toolTip(), "Tapewise");
    // Embedded by the host: the icon gets a place on the screen.
    EXPECT_TRUE(
        test::WaitUntil([icon] { return !icon->geometry().isEmpty(); }, "the icon to be embedded"));

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.showMinimized();
    ASSERT_TRUE(
        test::WaitUntil([&] { return dialog.HiddenInTray(); }, "the window to hide in the tray"));
    EXPECT_FALSE(dialog.isVisible());
    // The icon's own click, as the tray host delivers it.
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(
        test::WaitUntil([&] { return !dialog.isMinimized(); }, "the window to be restored"));
    EXPECT_TRUE(trayer.Running());

    dialog.ApplyTrayMode(0);
    EXPECT_FALSE(dialog.HasTrayIcon(1145));
}

}  // namespace
}  // namespace tw
