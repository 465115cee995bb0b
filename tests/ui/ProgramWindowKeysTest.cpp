// The program's window on a private X server with a window manager (openbox), driven by the
// keyboard through xdotool as a user's fingers would: Record and Stop typed in one go, then a
// normal recording of three seconds, which must give a three-second file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <functional>
#include <iostream>

#include "tests/RequireTools.h"
#include "tests/support/Wait.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/program/ProgramRunSupport.h"

namespace tw::test {
namespace {

constexpr const char* kOpenbox = "/usr/bin/openbox";
constexpr const char* kXdotool = "/usr/bin/xdotool";

class ProgramWindowKeys : public ProgramRunFixture {
protected:
    void SetUp() override {
        ProgramRunFixture::SetUp();
        if (!XvfbServer::Installed() || ::access(kOpenbox, X_OK) != 0 ||
            ::access(kXdotool, X_OK) != 0)
            TW_SKIP_WITHOUT_TOOL("needs Xvfb, openbox and xdotool (scripts/install-deps.sh)");
        display_ = xvfb_.Start();
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
        QProcessEnvironment wm = QProcessEnvironment::systemEnvironment();
        wm.insert("DISPLAY", QString::fromStdString(display_));
        wm.insert("HOME", dir_.path());  // its own configuration folder
        wm.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
        openbox_.setProcessEnvironment(wm);
        openbox_.setStandardOutputFile(QProcess::nullDevice());
        openbox_.setStandardErrorFile(QProcess::nullDevice());
        // It runs its start-up command once it manages the screen; a window mapped before
        // that could be left unmanaged.
        const QString ready = dir_.filePath("openbox-ready");
        openbox_.start(kOpenbox, {"--sm-disable", "--startup", "/usr/bin/touch " + ready});
        ASSERT_TRUE(openbox_.waitForStarted(ScaledMs(10000)));
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(ready); },
                              "openbox to manage the screen", kProgramDeadline))
            << "openbox did not start";
        env_.insert("DISPLAY", QString::fromStdString(display_));
        env_.insert("QT_QPA_PLATFORM", "xcb");
    }
    void TearDown() override {
        if (run_.state() != QProcess::NotRunning) {
            run_.kill();
            run_.waitForFinished(ScaledMs(10000));
        }
        if (openbox_.state() != QProcess::NotRunning) {
            openbox_.terminate();
            if (!openbox_.waitForFinished(ScaledMs(10000))) openbox_.kill();
            openbox_.waitForFinished(ScaledMs(10000));
        }
        xvfb_.Stop();
    }

    // Runs xdotool on the private display; its standard output, trimmed (empty on failure).
    QString Xdotool(const QStringList& arguments, bool* ok = nullptr) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(display_));
        tool.setProcessEnvironment(env);
        tool.start(kXdotool, arguments);
        const bool done = tool.waitForFinished(ScaledMs(30000));
        if (ok) *ok = done && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    QString Title() { return Xdotool({"getwindowname", window_}); }
    QString WindowNames() {
        QString names;
        for (const QString& w : Xdotool({"search", "--name", "."}).split('\n'))
            names += Xdotool({"getwindowname", w}) + "|";
        return names;
    }

    XvfbServer xvfb_;
    std::string display_;
    QProcess openbox_;
    QString window_;
};

TEST_F(ProgramWindowKeys, RecordAndStopTypedTogetherThenANormalRecordingGivesItsFile) {
    // Typed together, the Stop can still come after the capture began on a loaded machine,
    // which leaves a short take.wav: the recording after it replaces it without a question.
    WriteSettings("[Others]\nAskForOverwrite=0\n");
    Start({"/OFFORM", "CD quality", "/OFILE", "take.wav"});
    ASSERT_TRUE(WaitUntil(
        [&] {
            window_ =
                Xdotool({"search", "--onlyvisible", "--name", "^Tapewise 1"}).section('\n', 0, 0);
            return !window_.isEmpty();
        },
        "the window to appear", kProgramDeadline))
        << "the window did not appear; running: " << (run_.state() == QProcess::Running)
        << ", windows: " << Xdotool({"search", "--name", "."}).toStdString()
        << ", names: " << WindowNames().toStdString()
        << ", stderr: " << QString::fromUtf8(run_.readAllStandardError()).toStdString();
    // The window manager gives it the focus (it may still be starting up itself).
    ASSERT_TRUE(WaitUntil(
        [&] {
            bool ok = false;
            Xdotool({"windowactivate", "--sync", window_}, &ok);
            return ok && Xdotool({"getactivewindow"}) == window_;
        },
        "the window to have the focus", kProgramDeadline))
        << "the window never had the focus";

    bool ok = false;
    Xdotool({"key", "--clearmodifiers", "--delay", "0", "alt+r", "alt+s"}, &ok);
    ASSERT_TRUE(ok);
    // Whatever the start had done is undone; the window is ready again.
    ASSERT_TRUE(WaitUntil([&] { return Title().startsWith("Tapewise 1"); }, "the idle title",
                          kProgramDeadline));
    QThread::msleep(500);  // room for a late start to show itself (the title would change)
    ASSERT_TRUE(Title().startsWith("Tapewise 1")) << Title().toStdString();

    // The title is the idle one throughout, so the stop may still be finishing: a Record
    // pressed then does nothing, and is pressed again, as a user would.
    QElapsedTimer sincePress;
    int presses = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (Title() == "take.wav - Tapewise") return true;
            if (!sincePress.isValid() || sincePress.elapsed() >= 2000) {
                Xdotool({"key", "--clearmodifiers", "alt+r"}, &ok);
                EXPECT_TRUE(ok);
                ++presses;
                sincePress.start();
            }
            return false;
        },
        "the recording title", kProgramDeadline))
        << Title().toStdString() << " after " << presses
        << " presses of Record; windows: " << WindowNames().toStdString()
        << "; active: " << Xdotool({"getwindowname", Xdotool({"getactivewindow"})}).toStdString()
        << "; files: " << QDir(dir_.path()).entryList(QDir::Files).join(", ").toStdString()
        << "; stderr: " << QString::fromUtf8(run_.readAllStandardError()).toStdString();
    if (presses > 1) std::cout << "Record pressed " << presses << " times\n";
    // Three seconds of the real-time input.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(
        WaitUntil([&] { return clock.elapsed() >= 3000; }, "3 s of recording", kProgramDeadline));
    Xdotool({"key", "--clearmodifiers", "alt+s"}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(WaitUntil([&] { return Title().startsWith("Tapewise 1"); }, "the idle title",
                          kProgramDeadline))
        << Title().toStdString();
    const qint64 stoppedMs = clock.elapsed();

    ::kill(static_cast<pid_t>(run_.processId()), SIGTERM);
    EXPECT_EQ(Finish(), 0) << stderr_.toStdString();
    const auto probe = ProbeFile(Path("take.wav"));
    ASSERT_TRUE(probe.has_value()) << "no readable file";
    EXPECT_GE(probe->seconds, 2.5);
    EXPECT_LE(probe->seconds, stoppedMs / 1000.0 + 0.5);
    EXPECT_FALSE(QFileInfo::exists(Path("Copy (1) of take.wav")));
}

}  // namespace
}  // namespace tw::test
