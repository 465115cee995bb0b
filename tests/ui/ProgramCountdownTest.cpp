// The program's automatic exit with a system action, windowless, against the logind stand-in
// on a private bus given to it as the system bus: the countdown asks for the action once, and
// a termination signal during the countdown calls it off and ends the program.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <csignal>

#include "tests/support/Wait.h"
#include "tests/support/logind/LogindTestBus.h"
#include "tests/support/program/ProgramRunSupport.h"

namespace tw::test {
namespace {

class ProgramCountdown : public ProgramRunFixture {
protected:
    // The shared bus comes with a core application for the stand-in's connection; the program
    // under test is another process, so no widgets are needed here.
    void SetUp() override {
        ProgramRunFixture::SetUp();
        WithoutDisplay();
        std::string error;
        bus_ = LogindTestBus::Get(error);
        ASSERT_NE(bus_, nullptr) << error;
        env_.insert("DBUS_SYSTEM_BUS_ADDRESS", bus_->Address());
    }
    int Reboots() const {
        int n = 0;
        for (const auto& call : bus_->StandIn().Calls()) n += call.method == "Reboot";
        return n;
    }
    // Waits (serving nothing: the stand-in has its own thread) until standard error shows
    // `text` or the program ended; true when it shows.
    bool WaitForStderr(const QString& text) {
        bool ended = false;
        return WaitUntil(
                   [&] {
                       seen_ += QString::fromLocal8Bit(run_.readAllStandardError());
                       if (seen_.contains(text)) return true;
                       ended = run_.state() == QProcess::NotRunning;
                       if (!ended) run_.waitForReadyRead(100);
                       return ended;
                   },
                   "\"" + text.toStdString() + "\" on standard error", kProgramDeadline) &&
               !ended;
    }
    LogindTestBus* bus_ = nullptr;
    QString seen_;
};

TEST_F(ProgramCountdown, TheCountdownRebootsOnceWhenLeftAlone) {
    Start({"/AR", "/P", "2", "/AX", "REBOOT", "/OFFORM", "CD quality", "/OFILE", "take.wav"});
    ASSERT_TRUE(WaitForStderr("Send SIGTERM")) << seen_.toStdString();
    EXPECT_TRUE(seen_.contains("restart the system")) << seen_.toStdString();
    // The fifteen seconds, then the end.
    EXPECT_EQ(Finish(kProgramDeadlineMs * 2), 0) << stderr_.toStdString();
    EXPECT_EQ(Reboots(), 1);
    EXPECT_TRUE((seen_ + stderr_).contains("The system was asked to restart the system"))
        << (seen_ + stderr_).toStdString();
    const auto probe = ProbeFile(Path("take.wav"));
    ASSERT_TRUE(probe.has_value());
    EXPECT_GT(probe->seconds, 2.0);
}

TEST_F(ProgramCountdown, ASignalDuringTheCountdownCallsTheRebootOffAndEnds) {
    Start({"/AR", "/P", "2", "/AX", "REBOOT", "/OFFORM", "CD quality", "/OFILE", "take.wav"});
    ASSERT_TRUE(WaitForStderr("Send SIGTERM")) << seen_.toStdString();
    ::kill(static_cast<pid_t>(run_.processId()), SIGTERM);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Finish(), 0) << stderr_.toStdString();
    // Well inside the countdown's fifteen seconds.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(Reboots(), 0) << "the reboot was asked for after all";
    EXPECT_TRUE((seen_ + stderr_).contains("Cancelled")) << (seen_ + stderr_).toStdString();
    const auto probe = ProbeFile(Path("take.wav"));
    ASSERT_TRUE(probe.has_value());
    EXPECT_GT(probe->seconds, 2.0);
}

}  // namespace
}  // namespace tw::test
