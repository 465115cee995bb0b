// The main window and its notification icon on a real desktop, clicked as a user clicks: a
// private Xvfb display with the window manager openbox and the tray host trayer, the pointer
// moved and the buttons pressed through the X server (xdotool, XTEST). The window runs the
// way the program runs it (RunModeless), so the icon must answer while the window is on
// screen: a right click opens the recording menu (151), a left click brings a minimised
// window back in both tray modes. Skips when Xvfb, openbox, trayer, xdotool or the X
// utilities are missing; everything else that does not happen is a failure.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/RequireTools.h"
#include "tests/support/qt/ProcessEventsWhileWaiting.h"
#include "tests/ui/PrivateDesktop.h"
#include "tests/ui/RecorderDlgFixture.h"
#include "ui/QtMessageBoxes.h"

namespace tw::test {
namespace {

using Dlg = CRecorderDlg;

// The generous deadline for anything the desktop does; a loaded machine may be slow, never
// this slow.
constexpr std::chrono::milliseconds kDeadline{60000};

struct Desktop {
    Child xvfb;
    std::unique_ptr<QApplication> app;
    Child windowManager;
    Child trayHost;
    std::string display;
    std::string configDir;
    std::string failure;  // why it could not be set up
    std::string missing;  // what the machine lacks
};

Desktop* gDesktop = nullptr;

// X window geometry as xwininfo reports it; `viewable` when the window and its ancestors are
// mapped.
struct XGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
    bool operator==(const XGeometry&) const = default;
};

int Field(const std::string& text, const char* name) {
    const std::regex pattern(std::string(name) + R"(:\s*(-?\d+))");
    std::smatch match;
    return std::regex_search(text, match, pattern) ? std::stoi(match[1]) : -1;
}

XGeometry Geometry(WId window) {
    const std::string info = Output({"xwininfo", "-display", gDesktop->display, "-id",
                                     std::to_string(static_cast<unsigned long>(window))});
    XGeometry g;
    g.x = Field(info, "Absolute upper-left X");
    g.y = Field(info, "Absolute upper-left Y");
    g.width = Field(info, "Width");
    g.height = Field(info, "Height");
    g.viewable = info.find("Map State: IsViewable") != std::string::npos;
    return g;
}

void Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    Output(args);
}

// The widget Qt embeds into the notification area for the icon (it has no public name):
// the only one that is shown. One of an icon gone before, or one Qt replaced when the tray
// host appeared, may still wait for its deletion.
QWidget* IconWidget() {
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qstrcmp(w->metaObject()->className(), "QSystemTrayIconSys") != 0 || !w->isVisible())
            continue;
        if (found != nullptr) return nullptr;
        found = w;
    }
    return found;
}

// Counts the pointer entries, button presses and releases that reach the icon's widget.
class InputCounter : public QObject {
public:
    InputCounter() {
        qApp->installEventFilter(this);
        clock_.start();
    }
    ~InputCounter() override { qApp->removeEventFilter(this); }
    int enters = 0;
    int presses = 0;
    int releases = 0;
    // Milliseconds since the last Restart.
    qint64 Since() const { return clock_.elapsed(); }
    void Restart() { clock_.restart(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (qstrcmp(watched->metaObject()->className(), "QSystemTrayIconSys") != 0) return false;
        if (event->type() == QEvent::Enter) ++enters;
        if (event->type() == QEvent::MouseButtonPress) ++presses;
        if (event->type() == QEvent::MouseButtonRelease) ++releases;
        return false;
    }

private:
    QElapsedTimer clock_;
};

class TrayClickTest : public RecorderDlgTest {
protected:
    static void SetUpTestSuite() {
        gDesktop = new Desktop;
        for (const char* program : {"Xvfb", "openbox", "trayer", "xdotool", "xwininfo", "xprop"})
            if (!OnPath(program)) gDesktop->missing = std::string(program) + " is not installed";
        if (!gDesktop->missing.empty()) return;
        char dir[] = "/tmp/tapewise-desktop-XXXXXX";
        if (mkdtemp(dir) == nullptr) {
            gDesktop->failure = "no temporary folder";
            return;
        }
        gDesktop->configDir = dir;
        gDesktop->display = StartXvfb(gDesktop->xvfb);
        if (gDesktop->display.empty()) {
            gDesktop->failure = "Xvfb did not start";
            return;
        }
        setenv("DISPLAY", gDesktop->display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Never reach a notification service of the user's own session bus, and keep the
        // window manager away from the user's configuration.
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("XDG_CONFIG_HOME", gDesktop->configDir.c_str(), 1);
        // The display accepts clients before the window manager is started; a window manager
        // that ended without taking it (it could not connect) is started again.
        if (!HoldsWithin([] { return DisplayAnswers(gDesktop->display); }, kDeadline)) {
            gDesktop->failure = "Xvfb does not accept clients on " + gDesktop->display;
            return;
        }
        const std::string log = gDesktop->configDir + "/openbox.log";
        const auto windowManagerUp = [&log] {
            if (WindowManagerRunning(gDesktop->display)) return true;
            if (!gDesktop->windowManager.Running()) {
                gDesktop->windowManager.Stop();
                gDesktop->windowManager.StartQuiet({"openbox", "--sm-disable"}, log);
            }
            return false;
        };
        if (!gDesktop->windowManager.StartQuiet({"openbox", "--sm-disable"}, log) ||
            !HoldsWithin(windowManagerUp, kDeadline)) {
            std::ifstream in(log);
            const std::string said((std::istreambuf_iterator<char>(in)), {});
            gDesktop->failure = std::string("openbox did not take the display (") +
                                (gDesktop->windowManager.Running() ? "running" : "ended") +
                                "): " + said;
            return;
        }
        if (!gDesktop->trayHost.StartQuiet(
                {"trayer", "--expand", "true", "--widthtype", "request", "--edge", "top"})) {
            gDesktop->failure = "trayer did not start";
            return;
        }
        // Its own application, not the Qt test application: it runs on xcb against this
        // private display (which only exists from here on) and must go before the display.
        static int argc = 1;
        static char name[] = "test_ui_tray_clicks";
        static char* argv[] = {name, nullptr};
        gDesktop->app = std::make_unique<QApplication>(argc, argv);
        ProcessEventsWhileWaiting();
        RecorderDlgTest::SetUpTestSuite();
    }

    static void TearDownTestSuite() {
        if (gDesktop == nullptr) return;
        const std::unique_ptr<Desktop> desktop(gDesktop);
        gDesktop = nullptr;
        SetWaitStep({});
        desktop->app.reset();
        desktop->trayHost.Stop();
        desktop->windowManager.Stop();
        desktop->xvfb.Stop();
        std::error_code ignored;
        if (!desktop->configDir.empty()) std::filesystem::remove_all(desktop->configDir, ignored);
    }

    void SetUp() override {
        if (!gDesktop->missing.empty()) TW_SKIP_WITHOUT_TOOL(gDesktop->missing);
        ASSERT_TRUE(gDesktop->failure.empty()) << gDesktop->failure;
        ASSERT_EQ(QApplication::platformName(), QLatin1String("xcb"));
        RecorderDlgTest::SetUp();
        ASSERT_TRUE(WaitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); },
                              "the tray host", kDeadline))
            << "trayer did not take the notification area";
    }

    // Builds the window in this tray mode and runs it as the program does; `scenario` runs on
    // the window's event loop once it is shown, and the window ends after it.
    void RunWindow(int trayMode, const std::function<void(Dlg&)>& scenario) {
        WriteSettings("[Others]\nViewTapewiseIn=" + std::to_string(trayMode) + "\n");
        Dlg& dlg = Make({"/OFFORM", "CD quality", "/OFILE", Path("take.wav")});
        ASSERT_TRUE(dlg.HasTrayIcon(Dlg::kTrayIconId));
        bool ran = false;
        QTimer::singleShot(0, &dlg, [&] {
            scenario(dlg);
            ran = true;
            dlg.reject();
        });
        dlg.RunModeless();
        EXPECT_TRUE(ran);
    }

    // Waits until the icon is embedded and on screen, moves the pointer onto it through the X
    // server, clicks `button` once Qt has seen the pointer enter the icon, and waits until
    // the press and the release have reached the icon. The pointer is moved again only while
    // the icon has not seen it arrive (the tray host lays out its icons after embedding one);
    // the click itself is sent once.
    static void ClickIcon(int button) {
        // Looked up afresh every time: Qt replaces the widget when it learns of the tray host
        // late, which a loaded machine makes likely.
        XGeometry where;
        const auto find = [&] {
            QWidget* icon = IconWidget();
            if (icon == nullptr) return false;
            where = Geometry(icon->winId());
            return where.viewable && where.width > 0 && where.height > 0;
        };
        ASSERT_TRUE(WaitUntil(find, "the icon embedded and shown by the tray host", kDeadline))
            << "the icon was never embedded and shown by the tray host";
        InputCounter counter;
        // From a corner onto the icon's middle: a fresh entry even when the pointer sits
        // there already.
        int moves = 0;
        const bool entered = WaitUntil(
            [&] {
                if (counter.enters > 0) return true;
                // Sent again while the icon has not seen the pointer arrive: it moved, it was
                // replaced, or a window of an icon gone before still covered the place.
                if (moves == 0 || counter.Since() > 2000) {
                    find();
                    Xdotool({"mousemove", "0", "599"});
                    Xdotool({"mousemove", std::to_string(where.x + where.width / 2),
                             std::to_string(where.y + where.height / 2)});
                    counter.Restart();
                    ++moves;
                }
                return false;
            },
            "the pointer to enter the icon", kDeadline);
        ASSERT_TRUE(entered) << "the pointer at (" << where.x + where.width / 2 << ", "
                             << where.y + where.height / 2 << ") never entered the icon ("
                             << where.width << "x" << where.height << ", " << moves
                             << " moves); X says: " << Output({"xdotool", "getmouselocation"});
        Xdotool({"click", std::to_string(button)});
        ASSERT_TRUE(WaitUntil([&] { return counter.presses > 0; }, "the press to reach the icon",
                              kDeadline))
            << "the press never reached the icon";
        // The release too: a button Qt still holds down would swallow the next press.
        ASSERT_TRUE(WaitUntil([&] { return counter.releases > 0; }, "the release to reach the icon",
                              kDeadline))
            << "the release never reached the icon";
    }
};

// The texts of a menu's items, separators left out.
std::vector<QString> Texts(const QMenu& menu) {
    std::vector<QString> texts;
    for (QAction* action : menu.actions())
        if (!action->isSeparator()) texts.push_back(action->text());
    return texts;
}

TEST_F(TrayClickTest, RightClickOnTheIconOpensTheRecordingMenuWhileTheWindowIsShown) {
    RunWindow(2, [](Dlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return Geometry(dlg.winId()).viewable; },
                              "the window to be mapped", kDeadline))
            << "the window never came on screen";
        const std::vector<QString> recordingMenu = Texts(*dlg.BuildPopupMenu(false));
        ASSERT_NE(recordingMenu, Texts(*dlg.BuildPopupMenu(true)));
        // The menu runs its own loop: it is looked at (and closed) from a timer.
        std::vector<QString> opened;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || !menu->isVisible() || !opened.empty()) return;
            opened = Texts(*menu);
            menu->close();
        });
        watch.start(20);
        ASSERT_NO_FATAL_FAILURE(ClickIcon(3));
        ASSERT_TRUE(WaitUntil([&] { return !opened.empty(); }, "the menu to open", kDeadline))
            << "no menu opened";
        EXPECT_EQ(opened, recordingMenu);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; },
                              "the menu to close", kDeadline));
    });
}

// A report that opens by itself (a worker's Alert) takes the keyboard: Return answers it.
TEST_F(TrayClickTest, AMessageBoxThatOpensByItselfTakesTheKeyboard) {
    RunWindow(2, [](Dlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return Geometry(dlg.winId()).viewable; },
                              "the window to be mapped", kDeadline))
            << "the window never came on screen";
        QtMessageBoxes boxes(&dlg);
        boxes.Alert("Tapewise - acmStreamConvert", "The requested operation cannot be performed.",
                    MsgIcon::Warning);
        QPointer<QMessageBox> box;
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (QMessageBox* b : dlg.findChildren<QMessageBox*>())
                    if (b->isVisible()) box = b;
                return box != nullptr && QApplication::activeWindow() == box &&
                       Geometry(box->winId()).viewable;
            },
            "the message box to be active", kDeadline))
            << "the box never became the active window";
        EXPECT_EQ(QApplication::focusWidget(), box->button(QMessageBox::Ok));
        // Return through the X server, as the user types it.
        Xdotool({"key", "Return"});
        EXPECT_TRUE(WaitUntil([&] { return box.isNull() || !box->isVisible(); },
                              "the message box to close", kDeadline))
            << "Return did not answer the box";
    });
}

struct RestoreCase {
    int trayMode;
    bool leavesTheScreen;  // mode 1: the minimised window is hidden in the tray
};

class TrayRestoreTest : public TrayClickTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(TrayRestoreTest, LeftClickOnTheIconBringsTheMinimisedWindowBack) {
    const RestoreCase c = GetParam();
    RunWindow(c.trayMode, [&](Dlg& dlg) {
        const WId window = dlg.winId();
        ASSERT_TRUE(WaitUntil([&] { return Geometry(window).viewable; }, "the window to be mapped",
                              kDeadline))
            << "the window never came on screen";
        // Minimised by the window manager, as its title-bar button does.
        Xdotool({"windowminimize", "--sync", std::to_string(static_cast<unsigned long>(window))});
        ASSERT_TRUE(WaitUntil([&] { return dlg.isMinimized() || dlg.HiddenInTray(); },
                              "the window to minimise", kDeadline))
            << "the window manager did not minimise the window";
        if (c.leavesTheScreen) {
            ASSERT_TRUE(WaitUntil([&] { return dlg.HiddenInTray(); },
                                  "the window to hide in the tray", kDeadline));
            EXPECT_FALSE(dlg.isVisible());
        } else {
            EXPECT_FALSE(dlg.HiddenInTray());
            EXPECT_TRUE(dlg.isVisible());
        }
        ASSERT_NO_FATAL_FAILURE(ClickIcon(1));
        EXPECT_TRUE(WaitUntil(
            [&] {
                return dlg.isVisible() && !dlg.isMinimized() && !dlg.HiddenInTray() &&
                       Geometry(window).viewable;
            },
            "the window to be shown again", kDeadline))
            << "the window did not come back on screen";
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, TrayRestoreTest,
                         ::testing::Values(RestoreCase{1, true}, RestoreCase{2, false}),
                         [](const auto& info) {
                             return "Mode" + std::to_string(info.param.trayMode);
                         });

}  // namespace
}  // namespace tw::test
