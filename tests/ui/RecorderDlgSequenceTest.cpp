// The main window's Record, Pause, Stop and Exit at the edges: presses during the start, the
// period across a pause, the free-space display switched off and on, and seeded random
// sequences of presses over the real engine on the counter input, each recording read back
// byte by byte.

#include <QLineEdit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>

#include "engine/EngineMessages.h"
#include "platform/wavein/TestInputSpec.h"
#include "platform/wavein/TestWaveIn.h"
#include "tests/ui/CounterStream.h"
#include "tests/ui/RecorderDlgFixture.h"
#include "ui/CBitmapButtonPlus.h"

namespace tw::test {
namespace {

using Dlg = CRecorderDlg;
using State = RecordingController::State;
using wavein::WaveInCall;

std::vector<std::string> NamedFormatRun(const std::string& file) {
    return {"/OFFORM", "CD quality", "/OFILE", file};
}

std::set<std::string> FilesIn(const std::filesystem::path& dir, const std::string& ext) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ext) names.insert(e.path().filename().string());
    return names;
}

class RecorderDlgSequence : public RecorderDlgTest {
protected:
    Dlg& MakeOnCounter(const std::string& spec, std::vector<std::string> arguments) {
        auto input = std::make_shared<wavein::TestWaveInService>(spec);
        control_ = &input->Control();
        waveIn_ = input;
        return Make(std::move(arguments));
    }
    // Idle: both workers idle, no device open, no file being written.
    void ExpectIdle(Dlg& dlg) {
        EXPECT_EQ(dlg.Controller().CurrentState(), State::Idle);
        EXPECT_FALSE(dlg.Stopping());
        EXPECT_EQ(dlg.Converter().StreamState(), 0) << "a file is still open";
        EXPECT_EQ(control_->Calls(WaveInCall::Open) - control_->Failures(WaveInCall::Open),
                  control_->Calls(WaveInCall::Close) - control_->Failures(WaveInCall::Close))
            << "a device is still open";
        EXPECT_TRUE(dlg.Control(Dlg::kIdRecord)->isEnabled());
    }
    bool WaitIdle(Dlg& dlg) {
        return WaitUntil([&] { return dlg.Controller().CurrentState() == State::Idle; },
                         "the controller to be idle");
    }
    // Record under a new name when idle (a press at another moment must do nothing).
    void SetNameAndRecord(Dlg& dlg, const std::string& path, State before, int& recordings) {
        if (before == State::Idle) {
            qobject_cast<QLineEdit*>(dlg.Control(Dlg::kIdFileName))
                ->setText(QString::fromStdString(path));
            ++recordings;
        }
        dlg.OnRecord();
        if (before != State::Idle) {
            EXPECT_EQ(dlg.Controller().CurrentState(), before);
        }
    }
    wavein::TestInputControl* control_ = nullptr;
};

TEST_F(RecorderDlgSequence, StopRightAfterRecordEndsTheStartAndTheNextRecordingIsWhole) {
    Dlg& dlg = MakeOnCounter("counter,speed=4", NamedFormatRun(Path("take.wav")));
    dlg.OnRecord();
    dlg.OnStopButton();
    ASSERT_TRUE(WaitIdle(dlg));
    // Let any late report arrive: nothing may start the recorder behind the window's back.
    const std::uint32_t opens = control_->Calls(WaveInCall::Open);
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "ready"; }, "the state \"ready\""));
    EXPECT_EQ(control_->Calls(WaveInCall::Open), opens);
    ExpectIdle(dlg);
    EXPECT_FALSE(std::filesystem::exists(Path("take.wav"))) << "a file without a recording";

    dlg.OnRecord();
    ASSERT_TRUE(WaitUntil([&] { return dlg.Controller().CurrentState() == State::Recording; },
                          "the controller to record"));
    ASSERT_TRUE(WaitUntil([&] { return Hundredths(Text(Dlg::kIdRecordingTime)) >= 300; },
                          "3 s of recording time"));
    dlg.OnStopButton();
    ASSERT_TRUE(WaitIdle(dlg));
    ExpectIdle(dlg);
    const long long recordedCs = Hundredths(Text(Dlg::kIdRecordingTime));
    EXPECT_GE(recordedCs, 300);
    EXPECT_NEAR(ProbeDurationSeconds(Path("take.wav")), recordedCs / 100.0, 0.02);
    EXPECT_EQ(CounterStreamProblem(WaveData(Path("take.wav")), false), "");
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(Path("Copy (1) of take.wav")));
}

TEST_F(RecorderDlgSequence, RecordPressedAgainDuringTheStartDoesNothing) {
    WriteSettings("[Others]\nAskForOverwrite=1\n");
    Dlg& dlg = MakeOnCounter("counter,speed=4", NamedFormatRun(Path("take.wav")));
    dlg.OnRecord();
    dlg.OnRecord();
    dlg.OnCommand(Dlg::kIdRecord);
    ASSERT_TRUE(WaitUntil([&] { return dlg.Controller().CurrentState() == State::Recording; },
                          "the controller to record"));
    dlg.OnRecord();
    ASSERT_TRUE(WaitUntil([&] { return Hundredths(Text(Dlg::kIdRecordingTime)) >= 200; },
                          "2 s of recording time"));
    dlg.OnStopButton();
    ASSERT_TRUE(WaitIdle(dlg));
    ExpectIdle(dlg);
    EXPECT_EQ(boxes_.Count(), 0u) << "no overwrite question about the recording just started";
    EXPECT_EQ(FilesIn(dir_, ".wav"), std::set<std::string>{"take.wav"});
    EXPECT_EQ(CounterStreamProblem(WaveData(Path("take.wav")), false), "");
}

TEST_F(RecorderDlgSequence, ThePeriodStandsStillWhilePaused) {
    Dlg& dlg = MakeOnCounter("counter,speed=1",
                             {"/AR", "/P", "2", "/OFFORM", "CD quality", "/OFILE", Path("p.wav")});
    ASSERT_TRUE(WaitUntil([&] { return dlg.Controller().CurrentState() == State::Recording; },
                          "the controller to record"));
    dlg.OnPause();
    ASSERT_TRUE(WaitUntil([&] { return dlg.Controller().CurrentState() == State::Paused; },
                          "the controller to pause"));
    const std::int64_t pausedAt = Dlg::ProcessClockMs();
    // Paused well past the period: the recording stays paused.
    ASSERT_TRUE(
        WaitUntil([&] { return Dlg::ProcessClockMs() - pausedAt >= 4000; }, "4 s of pause"));
    EXPECT_EQ(dlg.Controller().CurrentState(), State::Paused);
    EXPECT_EQ(dlg.CommandLine().Period, 2);
    const std::int64_t elapsedAtContinue = dlg.Controller().PeriodElapsedMs();
    EXPECT_LT(elapsedAtContinue, 2000 + Dlg::kTimerPeriodMs * 2);
    dlg.OnPause();
    ASSERT_TRUE(WaitIdle(dlg));
    EXPECT_EQ(dlg.CommandLine().Period, 0);
    // More than the two whole seconds (a period that ran on while paused would have ended
    // the recording at Continue, before them), and less than the period and the four paused
    // seconds together (audio from the pause would make up at least that); how late after the
    // period the stop takes hold depends on the machine's load.
    const double seconds = ProbeDurationSeconds(Path("p.wav"));
    EXPECT_GT(seconds, 2.0);
    EXPECT_LT(seconds, 2.0 + 4.0);
    EXPECT_EQ(CounterStreamProblem(WaveData(Path("p.wav")), false), "");
}

TEST_F(RecorderDlgSequence, TheRemainingTimeReturnsWhenTheFreeSpaceCheckIsSwitchedOnAgain) {
    Dlg& dlg = MakeOnCounter("counter,speed=4", NamedFormatRun(Path("take.wav")));
    ASSERT_TRUE(
        WaitUntil([&] { return Hundredths(Text(Dlg::kIdRemaining)) >= 0; }, "a remaining time"));
    dlg.Settings().SetInt(item::CheckFreeSpace, 0);
    dlg.ApplySettings();
    EXPECT_EQ(Text(Dlg::kIdRemaining), "?");
    dlg.Settings().SetInt(item::CheckFreeSpace, 1);
    dlg.ApplySettings();
    ASSERT_TRUE(
        WaitUntil([&] { return Hundredths(Text(Dlg::kIdRemaining)) >= 0; }, "a remaining time"))
        << Text(Dlg::kIdRemaining).toStdString();
}

// Random presses with random pauses between them, checked after every step. The seed is
// printed; TAPEWISE_SEQUENCE_SEED repeats a sequence, TAPEWISE_SEQUENCE_STEPS makes it longer.
TEST_F(RecorderDlgSequence, RandomPressesNeverLoseOrSpliceARecording) {
    std::random_device device;
    unsigned seed = device();
    if (const char* s = std::getenv("TAPEWISE_SEQUENCE_SEED")) seed = std::strtoul(s, nullptr, 10);
    int steps = 40;
    if (const char* s = std::getenv("TAPEWISE_SEQUENCE_STEPS")) steps = std::atoi(s);
    std::cout << "TAPEWISE_SEQUENCE_SEED=" << seed << '\n';
    SCOPED_TRACE("TAPEWISE_SEQUENCE_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    const bool paced = random() % 2 == 0;
    Dlg& dlg = MakeOnCounter(paced ? "counter,speed=2" : "counter,speed=max",
                             NamedFormatRun(Path("take.wav")));
    int recordings = 0;
    std::set<std::string> files;
    std::set<std::string> gappy;
    std::string current;
    // Since the last Record that started: a recording ends only after a Stop.
    bool stopPressed = true;
    auto pressStop = [&] {
        stopPressed = true;
        dlg.OnStopButton();
    };
    auto brOn = [&] {
        return qobject_cast<CBitmapButtonPlus*>(dlg.Control(Dlg::kIdBufferMode))->GetCheck() != 0;
    };
    auto settle = [&](int ms) {
        const std::int64_t until = Dlg::ProcessClockMs() + ms;
        WaitUntil([&] { return Dlg::ProcessClockMs() >= until; }, "the settling time",
                  std::chrono::milliseconds(ms + 1000));
    };
    auto finishIdle = [&] {
        ASSERT_TRUE(WaitIdle(dlg));
        ExpectIdle(dlg);
        // Every started recording left one whole file; a new name per recording.
        for (const std::string& name : FilesIn(dir_, ".wav")) {
            if (files.count(name)) continue;
            files.insert(name);
            // Pre-record mode (BR, or a second Stop while converting) lets buffers go.
            EXPECT_EQ(CounterStreamProblem(WaveData(Path(name)), gappy.count(name) != 0), "")
                << name;
        }
    };
    for (int step = 0; step < steps && !HasFatalFailure(); ++step) {
        const int action = static_cast<int>(random() % 10);
        const State before = dlg.Controller().CurrentState();
        switch (action) {
            case 0:
            case 1:
            case 2:
                // Each recording a file of its own, so no overwrite question comes.
                if (before == State::Idle) current = "take" + std::to_string(step) + ".wav";
                SetNameAndRecord(dlg, Path(current), before, recordings);
                if (before == State::Idle && dlg.Controller().CurrentState() != State::Idle)
                    stopPressed = false;
                if (brOn()) gappy.insert(current);
                break;
            case 3:
            case 4:
                dlg.OnPause();
                break;
            case 5:
            case 6:
                pressStop();
                break;
            case 7:
                qobject_cast<CBitmapButtonPlus*>(dlg.Control(Dlg::kIdBufferMode))->click();
                if (brOn() && dlg.Controller().Active()) gappy.insert(current);
                break;
            case 8:
                if (before == State::Idle) {
                    // An option change that rebuilds the engine at the next Record.
                    dlg.Settings().SetInt(item::TotalBuffTime, static_cast<int>(random() % 6));
                    dlg.Settings().SetInt(item::BeReadyTime, static_cast<int>(random() % 6));
                }
                break;
            default:
                pressStop();
                finishIdle();
                break;
        }
        settle(static_cast<int>(random() % 400));
        // The unpaced input fills a disk quickly: a long recording is stopped.
        if (dlg.Converter().BytesWritten() > (32u << 20) && dlg.Controller().Active() &&
            !dlg.Stopping())
            pressStop();
        if (dlg.StopPresses() >= 2) gappy.insert(current);
        // The controller and the workers agree.
        const State now = dlg.Controller().CurrentState();
        if (now == State::Idle) {
            EXPECT_EQ(dlg.Converter().StreamState(), 0);
            EXPECT_TRUE(stopPressed) << current << ": the recording ended without a Stop";
        }
        EXPECT_FALSE(dlg.ExitRequested());
    }
    dlg.OnStopButton();
    finishIdle();
    EXPECT_EQ(boxes_.Count(), 0u) << "a message without a failure";
    EXPECT_FALSE(outcome_.EngineErrorSeen());
    std::cout << recordings << " recordings, " << files.size() << " files\n";
}

}  // namespace
}  // namespace tw::test
