// The recording controller without widgets, over the real recording and conversion threads
// on the counter input: seeded random sequences of Record, Pause, Stop, Exit, buffer mode,
// ring changes, clock ticks and failing devices, with the workers' reports handed on in
// random slices. After every step the controller's state must agree with the workers, idle
// must mean no device and no file open, every recording must leave one file whose counter
// stream is unbroken, and the period must end a recording on the first tick after its
// unpaused time. The seed is printed; TAPEWISE_SEQUENCE_SEED repeats a run,
// TAPEWISE_SEQUENCE_STEPS makes it longer and TAPEWISE_SEQUENCE_TRACE prints every step.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/CConvertThread.h"
#include "engine/EngineMessages.h"
#include "engine/QueueMessageSink.h"
#include "formats/COutputFormat.h"
#include "platform/prompt/ScriptedMessageBoxes.h"
#include "platform/wavein/TestInputSpec.h"
#include "platform/wavein/TestWaveIn.h"
#include "tests/support/Wait.h"
#include "tests/ui/CounterStream.h"
#include "ui/RecordingController.h"

namespace tw {
namespace {

using State = RecordingController::State;
using wavein::WaveInCall;

// The conversion thread as the window reaches it, without its windows.
class ThreadPort final : public ConverterPort {
public:
    explicit ThreadPort(CBufferRing* ring) : thread_(ring) {}
    CWorkerThread& Worker() override { return thread_; }
    int StreamState() const override { return thread_.GetState(); }
    std::uint64_t BytesWritten() const override { return thread_.TotalBytes(); }
    std::string FileName() const override { return thread_.GetFileName(); }
    void SetFileName(const std::string& path) override { thread_.SetFileName(path); }
    void SetOutputFile(const std::string& path, files::File file) override {
        thread_.SetOutputFile(path, std::move(file));
    }
    void SetFastMode(int flag) override { thread_.SetQuickMode(flag); }
    void SetFormats(const ConversionFormats& formats) override { thread_.SetFormats(formats); }
    int RecordingDriverId() const override { return thread_.RecordingDriverId(); }
    void ReportConvertError(ConvertErrorKind kind, unsigned operationId, long code,
                            const std::string& text) override {
        thread_.ReportConvertError(kind, operationId, static_cast<std::uint32_t>(code), text);
    }

private:
    CConvertThread thread_;
};

struct Listener final : RecordingListener {
    void RecordingStarted() override { ++started; }
    void StopBegun() override { ++stopsBegun; }
    void RecordingEnded() override { ++ended; }
    void EngineRebuilt() override { ++rebuilds; }
    void PeriodEnded() override { ++periodsEnded; }
    void StartCountdown(int mode) override { countdownMode = mode; }
    void CancelCountdown() override { ++countdownsCancelled; }
    void ExitNow() override { ++exits; }
    void RingFailed() override { ++ringFailures; }
    int started = 0, stopsBegun = 0, ended = 0, rebuilds = 0, periodsEnded = 0, ringFailures = 0;
    int countdownMode = 0, countdownsCancelled = 0, exits = 0;
};

using test::CounterStreamProblem;
using test::WaveData;

class RecordingControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tapewise-controller-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        controller_.reset();
        converter_.reset();
        recorder_.reset();
        std::filesystem::remove_all(dir_);
    }

    void Make(const std::string& spec) {
        auto input = std::make_shared<wavein::TestWaveInService>(spec);
        control_ = &input->Control();
        recorder_ = std::make_unique<CRecordThread>(&ring_, nullptr, input);
        converter_ = std::make_unique<ThreadPort>(&ring_);
        recorder_->SetOwner(&sink_, &boxes_);
        converter_->Worker().SetOwner(&sink_, &boxes_);
        // The formats as the main window's services derive them and hand them over.
        COutputFormat formats(nullptr, {});
        formats.OutputFormat().format = MakePcmFormat(8000, 1, 8);
        ASSERT_EQ(formats.SuggestCaptureFormat(*recorder_->CaptureFormat()), 0);
        converter_->SetFormats({*recorder_->CaptureFormat(), formats.OutputFormat()});
        ring_.device = 0;
        controller_ = std::make_unique<RecordingController>(ring_, *recorder_, *converter_,
                                                            listener_, [this] { return clockMs_; });
        ASSERT_EQ(controller_->RebuildEngine(size_), 0);
    }

    // Hands the workers' reports to the controller as the window does, for `ms` at most
    // (0: what is queued now).
    void Pump(std::uint32_t ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            auto m = sink_.Take(static_cast<std::uint32_t>(std::max<long long>(0, left.count())));
            if (!m) return;
            Deliver(*m);
            // Stopped the moment the controller turns idle: a Record then comes before any
            // report still queued.
            if (stopAtIdle_ && controller_->CurrentState() == State::Idle) return;
        }
    }
    // One report to the controller, as the window hands it on.
    void Deliver(const PostedMessage& m) {
        const int endedBefore = listener_.ended;
        const int startedBefore = listener_.started;
        switch (m.message) {
            case WM_WORKER_STARTED:
                controller_->WorkerStarted(m.wParam, m.lParam);
                break;
            case WM_WORKER_STOPPED:
                controller_->WorkerStopped(m.wParam, m.lParam);
                break;
            case WM_WORKER_PAUSED:
                controller_->WorkerPaused(m.lParam);
                break;
            case WM_ENGINE_ERROR:
                ++failures_;
                stopAsked_ = true;
                controller_->EngineError(false);
                break;
            default:
                break;
        }
        // The recorder's count stays readable until its next start.
        if (listener_.started != startedBefore && bufferMode_ != 0) gappy_.insert(current_);
        if (listener_.ended != endedBefore) {
            EXPECT_TRUE(stopAsked_) << current_ << ": the recording ended without a stop";
            if (paced_ && recorder_->LostPieces() > 0) lossy_.insert(current_);
            written_[current_] = converter_->BytesWritten();
        }
    }
    // Until the controller is in `state` (the workers' reports handed on meanwhile).
    bool PumpUntil(State state) {
        return test::WaitUntil(
            [&] {
                if (controller_->CurrentState() == state) return true;
                Pump(100);
                return controller_->CurrentState() == state;
            },
            "the controller's state " + std::to_string(static_cast<int>(state)),
            std::chrono::milliseconds(60000));
    }
    bool Record(const std::string& name) {
        const bool started = controller_->Record(
            size_, [&]() -> std::optional<std::string> { return (dir_ / name).string(); });
        if (started) stopAsked_ = false;
        return started;
    }
    // Until the recording under way has written `bytes` (reports handed on meanwhile).
    bool WaitUntilWritten(std::uint64_t bytes) {
        for (int i = 0; i < 600 && converter_->BytesWritten() < bytes; ++i) Pump(100);
        return converter_->BytesWritten() >= bytes;
    }
    void StopPress() {
        stopAsked_ = true;
        controller_->StopPress(size_);
    }
    int OpenDevices() const {
        return static_cast<int>(control_->Calls(WaveInCall::Open) -
                                control_->Failures(WaveInCall::Open)) -
               static_cast<int>(control_->Calls(WaveInCall::Close) -
                                control_->Failures(WaveInCall::Close));
    }
    void ExpectIdleMeansIdle() {
        if (controller_->CurrentState() != State::Idle) return;
        EXPECT_EQ(converter_->StreamState(), 0) << "idle with a file open";
        EXPECT_EQ(OpenDevices(), 0) << "idle with a device open";
    }

    std::filesystem::path dir_;
    CBufferRing ring_;
    QueueMessageSink sink_;
    ScriptedMessageBoxes boxes_;
    wavein::TestInputControl* control_ = nullptr;
    std::unique_ptr<CRecordThread> recorder_;
    std::unique_ptr<ThreadPort> converter_;
    Listener listener_;
    std::unique_ptr<RecordingController> controller_;
    RecordingController::RingSize size_{3, 1};
    std::int64_t clockMs_ = 1000000;
    int failures_ = 0;
    std::string current_;          // the file of the recording under way
    bool paced_ = false;           // at speed=max nothing is generated without a buffer
    int bufferMode_ = 0;           // pre-record mode of both workers
    std::set<std::string> gappy_;  // recordings that ran in pre-record mode at some time
    std::set<std::string> lossy_;  // recordings that lost pieces (a stalled machine)
    std::map<std::string, std::uint64_t> written_;  // bytes of each recording at its end
    bool stopAsked_ = true;    // since the last Record: a Stop, the period, a failure or Exit
    bool stopAtIdle_ = false;  // Pump returns as soon as the controller is idle
};

TEST_F(RecordingControllerTest, StopDuringTheStartNeverStartsTheRecorder) {
    Make("counter,speed=max");
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(Record("t" + std::to_string(round) + ".wav"));
        EXPECT_FALSE(Record("again.wav")) << "Record during the start";
        StopPress();
        ASSERT_TRUE(PumpUntil(State::Idle))
            << RecordingController::StateName(controller_->CurrentState());
        Pump(50);  // a late report would show here
        EXPECT_EQ(controller_->CurrentState(), State::Idle);
        ExpectIdleMeansIdle();
    }
    EXPECT_EQ(listener_.started, 0) << "the recorder ran behind a stop";
    EXPECT_FALSE(std::filesystem::exists(dir_ / "again.wav"));
    // and the next recording is whole
    ASSERT_TRUE(Record("whole.wav"));
    ASSERT_TRUE(PumpUntil(State::Recording));
    Pump(300);
    StopPress();
    ASSERT_TRUE(PumpUntil(State::Idle));
    const auto data = WaveData((dir_ / "whole.wav").string());
    EXPECT_GT(data.size(), 0u);
    for (std::size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(data[i], wavein::CounterByte(i)) << "byte " << i;
    EXPECT_EQ(boxes_.Count(), 0u);
}

// A stop asked for twice (Stop pressed again, or pressed after a failure or the period began
// the stop) makes the recorder answer twice. Its reports are held back and handed on one at a
// time, each once the workers have gone quiet, and Record is pressed the moment the controller
// is idle, before anything still queued: the next recording must run and be whole, not end
// at once on an answer that belongs to the last one.
TEST_F(RecordingControllerTest, AStopAskedTwiceNeverEndsTheNextRecording) {
    struct Row {
        const char* what;
        bool recording;  // a recording runs when the first stop comes
        std::function<void()> firstStop;
    };
    const std::vector<Row> rows = {
        {"Stop pressed twice", true, [&] { StopPress(); }},
        {"a failure, then Stop", true,
         [&] {
             stopAsked_ = true;
             controller_->EngineError(false);
         }},
        {"the period, then Stop", true,
         [&] {
             stopAsked_ = true;
             controller_->SetPeriod(1, 0);
             clockMs_ += 5000;
             controller_->Tick();
             controller_->SetPeriod(0, 0);
         }},
        {"Stop pressed twice while idle", false, [&] { StopPress(); }},
    };
    Make("counter,speed=20");
    constexpr std::uint32_t kQuietMs = 300;
    std::vector<PostedMessage> held;
    // Keeps what the workers post until they are quiet for `quietMs`.
    auto hold = [&](std::uint32_t quietMs) {
        while (auto m = sink_.Take(quietMs)) held.push_back(*m);
    };
    auto recorderStops = [&] {
        return std::count_if(held.begin(), held.end(), [](const PostedMessage& m) {
            return m.message == WM_WORKER_STOPPED && m.wParam == kRecordWorkerId;
        });
    };
    // Until `count` stop reports of the recorder are held (a generous deadline).
    auto holdUntilRecorderStops = [&](std::ptrdiff_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (recorderStops() < count && std::chrono::steady_clock::now() < deadline) {
            if (auto m = sink_.Take(100)) held.push_back(*m);
        }
        return recorderStops() >= count;
    };
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string tag = "r" + std::to_string(round++);
        if (row.recording) {
            ASSERT_TRUE(Record(tag + "-first.wav"));
            current_ = tag + "-first.wav";
            ASSERT_TRUE(PumpUntil(State::Recording));
            Pump(300);
        }
        held.clear();
        row.firstStop();
        ASSERT_TRUE(holdUntilRecorderStops(1)) << "the recorder did not answer the stop";
        StopPress();  // after the recorder has stopped
        ASSERT_TRUE(holdUntilRecorderStops(2)) << "the recorder did not answer the second ask";
        hold(kQuietMs);
        while (controller_->CurrentState() != State::Idle) {
            if (held.empty()) {
                // Slower than the quiet time: the next report, with a generous deadline.
                auto m = sink_.Take(60000);
                if (!m) break;
                held.push_back(*m);
            }
            const PostedMessage report = held.front();
            held.erase(held.begin());
            Deliver(report);
            // A worker's report may lead to a request, whose answer is held in turn.
            if (report.message == WM_WORKER_STARTED || report.message == WM_WORKER_STOPPED)
                hold(kQuietMs);
        }
        ASSERT_EQ(controller_->CurrentState(), State::Idle) << "the stop never completed";
        // Record at once, as the window would on a press queued before the reports left.
        const std::string next = tag + "-next.wav";
        ASSERT_TRUE(controller_->Record(size_, [&]() -> std::optional<std::string> {
            // The window sets the buffer mode from its BR button at each Record; a second
            // press while converting left pre-record mode on.
            recorder_->SetBufferMode(0);
            converter_->Worker().SetBufferMode(0);
            return (dir_ / next).string();
        }));
        stopAsked_ = false;
        current_ = next;
        for (const PostedMessage& m : held) Deliver(m);
        held.clear();
        for (int i = 0; i < 600; ++i) {
            const State state = controller_->CurrentState();
            if (state == State::Recording || state == State::Idle) break;
            Pump(100);
        }
        ASSERT_EQ(controller_->CurrentState(), State::Recording)
            << "the next recording ended as soon as it started";
        ASSERT_TRUE(WaitUntilWritten(16000)) << "the next recording writes nothing";
        StopPress();
        ASSERT_TRUE(PumpUntil(State::Idle));
        ExpectIdleMeansIdle();
        const auto data = WaveData((dir_ / next).string());
        EXPECT_GE(data.size(), 16000u);
        EXPECT_EQ(CounterStreamProblem(data, false), "") << next;
    }
    EXPECT_EQ(failures_, 0);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(RecordingControllerTest, RingSizesFromTheSettingsAndTheirLimits) {
    using RS = RecordingController::RingSize;
    EXPECT_EQ((RS{5, 5}.Buffers()), 12);
    EXPECT_EQ((RS{0, 0}.Buffers()), 2);
    EXPECT_EQ((RS{-7, 0}.Buffers()), 0);
    EXPECT_EQ((RS{0, -1}.Buffers()), 0);
    EXPECT_EQ((RS{2147483647, 0}.Buffers()), 0) << "no overflow";
    Make("counter,speed=max");
    EXPECT_EQ(controller_->RingBuffers(), 6);
    EXPECT_EQ(ring_.bufferCount, 6u);
    EXPECT_EQ(ring_.holdCount, 2);
    EXPECT_EQ(controller_->MsPerBuffer(), 1000u);
    EXPECT_NE(controller_->RebuildEngine({-7, 0}), 0);
    EXPECT_EQ(ring_.headers, nullptr);
}

// A ring larger than the recorder can be given (200,002 one-second buffers of 8,000 bytes,
// past its 1 GiB limit): said once per attempt, both workers stay stopped, Record starts
// nothing and prepares no file, and a ring of a usable size records again.
TEST_F(RecordingControllerTest, ARingTheRecorderRefusesIsReportedAndNothingRecords) {
    Make("counter,speed=max");
    const RecordingController::RingSize usable = size_;
    size_ = {200000, 0};
    EXPECT_EQ(controller_->RebuildEngine(size_), -1);
    EXPECT_EQ(listener_.ringFailures, 1);
    EXPECT_FALSE(controller_->EngineReady());
    EXPECT_EQ(ring_.headers, nullptr);
    bool prepared = false;
    EXPECT_FALSE(controller_->Record(size_, [&]() -> std::optional<std::string> {
        prepared = true;
        return (dir_ / "refused.wav").string();
    }));
    EXPECT_FALSE(prepared) << "a file was prepared for a ring that does not exist";
    EXPECT_EQ(listener_.ringFailures, 2);
    EXPECT_EQ(controller_->CurrentState(), State::Idle);
    EXPECT_EQ(OpenDevices(), 0);

    size_ = usable;
    ASSERT_TRUE(Record("after.wav"));
    EXPECT_TRUE(controller_->EngineReady());
    ASSERT_TRUE(PumpUntil(State::Recording));
    Pump(200);
    StopPress();
    ASSERT_TRUE(PumpUntil(State::Idle));
    const auto data = WaveData((dir_ / "after.wav").string());
    EXPECT_GT(data.size(), 0u);
    for (std::size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(data[i], wavein::CounterByte(i)) << "byte " << i;
}

TEST_F(RecordingControllerTest, RandomSequencesKeepEveryRecordingWhole) {
    std::random_device device;
    unsigned seed = device();
    if (const char* s = std::getenv("TAPEWISE_SEQUENCE_SEED")) seed = std::strtoul(s, nullptr, 10);
    int steps = 150;
    if (const char* s = std::getenv("TAPEWISE_SEQUENCE_STEPS")) steps = std::atoi(s);
    std::cout << "TAPEWISE_SEQUENCE_SEED=" << seed << std::endl;
    SCOPED_TRACE("TAPEWISE_SEQUENCE_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    paced_ = random() % 2 == 0;
    Make(paced_ ? "counter,speed=20" : "counter,speed=max");
    constexpr std::int32_t kPeriod = 2;
    constexpr std::int64_t kTickMs = 500;
    constexpr std::uint64_t kMaxFileBytes = 16u << 20;

    std::set<std::string> recorded;   // files of recordings whose capture ran
    std::set<std::string> attempted;  // every file Record asked for
    std::int64_t unpausedMs = 0;      // of the recording under way, as the model counts it
    bool periodOn = false;
    bool faultArmed = false;
    std::string& current = current_;
    int startedBefore = 0;
    bool exited = false;
    auto startRecording = [&](const std::string& name) {
        current = name;
        periodOn = random() % 3 == 0;
        controller_->SetPeriod(periodOn ? kPeriod : 0, 0);
        if (random() % 8 == 0) {
            control_->Fail(WaveInCall::Open, wavein::MMSYSERR_ALLOCATED);
            faultArmed = true;
        }
        ASSERT_TRUE(Record(current));
        if (bufferMode_ != 0) gappy_.insert(current);
        attempted.insert(current);
        unpausedMs = 0;
        startedBefore = listener_.started;
    };
    auto pressStop = [&] {
        StopPress();
        // The second press while busy drops the backlog: pre-record mode.
        if (controller_->StopPresses() >= 2) gappy_.insert(current);
        if (controller_->StopPresses() == 2) bufferMode_ = 1;
    };
    for (int step = 0; step < steps && !HasFatalFailure() && !exited; ++step) {
        const State before = controller_->CurrentState();
        const int action = static_cast<int>(random() % 12);
        switch (action) {
            case 0:
            case 1: {
                if (before == State::Idle) {
                    ASSERT_NO_FATAL_FAILURE(startRecording("take" + std::to_string(step) + ".wav"));
                } else {
                    EXPECT_FALSE(Record("refused" + std::to_string(step) + ".wav"));
                }
                break;
            }
            case 2:
            case 3:
                controller_->Pause();
                break;
            case 4:
                pressStop();
                break;
            case 11:
                // Stop twice in a row, then Record the moment the controller is idle, before
                // any report still on its way is handed on.
                if (!controller_->Active()) break;
                pressStop();
                Pump(random() % 3 == 0 ? 0 : static_cast<std::uint32_t>(random() % 20));
                pressStop();
                stopAtIdle_ = true;
                {
                    const bool idle = PumpUntil(State::Idle);
                    stopAtIdle_ = false;
                    ASSERT_TRUE(idle)
                        << RecordingController::StateName(controller_->CurrentState());
                }
                if (faultArmed) {
                    control_->Clear();
                    faultArmed = false;
                }
                ASSERT_NO_FATAL_FAILURE(startRecording("take" + std::to_string(step) + ".wav"));
                break;
            case 5: {
                bufferMode_ = static_cast<int>(random() % 2);
                recorder_->SetBufferMode(bufferMode_);
                converter_->Worker().SetBufferMode(bufferMode_);
                if (bufferMode_ != 0 && controller_->Active()) gappy_.insert(current);
                break;
            }
            case 6:
                size_ = {static_cast<int>(random() % 5), static_cast<int>(random() % 3)};
                break;
            case 7:
            case 8:
            case 9: {
                // The clock moves on by up to two ticks, then a tick.
                const State now = controller_->CurrentState();
                const std::int64_t advance = static_cast<std::int64_t>(random() % (2 * kTickMs));
                clockMs_ += advance;
                if (now == State::PreRecording || now == State::Recording) unpausedMs += advance;
                const int periodsBefore = listener_.periodsEnded;
                controller_->Tick();
                if (listener_.periodsEnded != periodsBefore) {
                    stopAsked_ = true;
                    EXPECT_TRUE(periodOn);
                    // "more than two whole seconds", on the first tick that sees it
                    EXPECT_GE(unpausedMs, (kPeriod + 1) * 1000);
                    EXPECT_LT(unpausedMs, (kPeriod + 1) * 1000 + 2 * kTickMs);
                    EXPECT_EQ(controller_->CurrentState(), State::Stopping);
                    periodOn = false;
                } else if (periodOn && (now == State::PreRecording || now == State::Recording)) {
                    EXPECT_LT(unpausedMs, (kPeriod + 1) * 1000) << "the period did not end";
                    if (unpausedMs >= (kPeriod + 1) * 1000) periodOn = false;
                }
                break;
            }
            case 10:
                // The Exit button or a termination signal, once, near the end of the run.
                if (step >= steps - steps / 10) {
                    stopAsked_ = true;
                    controller_->ExitAttempt();
                    EXPECT_TRUE(controller_->ExitRequested());
                    EXPECT_FALSE(Record("after-exit.wav"));
                    ASSERT_TRUE(PumpUntil(State::Ended));
                    EXPECT_EQ(listener_.exits, 1);
                    EXPECT_EQ(converter_->StreamState(), 0);
                    EXPECT_EQ(OpenDevices(), 0);
                    exited = true;
                }
                break;
            default:
                break;
        }
        Pump(random() % 4 == 0 ? 0 : static_cast<std::uint32_t>(random() % 300));
        // The unpaced input fills a disk quickly: a long recording is stopped.
        if (converter_->BytesWritten() > kMaxFileBytes && !controller_->Stopping() &&
            controller_->Active()) {
            StopPress();
            if (controller_->StopPresses() >= 2) gappy_.insert(current);
        }
        const State now = controller_->CurrentState();
        if (std::getenv("TAPEWISE_SEQUENCE_TRACE"))
            std::cout << "step " << step << " action " << action << " "
                      << RecordingController::StateName(before) << " -> "
                      << RecordingController::StateName(now) << " started " << listener_.started
                      << " ended " << listener_.ended << " open " << OpenDevices() << " file "
                      << current << " bytes " << converter_->BytesWritten() << std::endl;
        if (listener_.started > startedBefore && !current.empty()) recorded.insert(current);
        if (now == State::Idle) {
            ExpectIdleMeansIdle();
            if (faultArmed) {
                control_->Clear();
                faultArmed = false;
            }
        }
        if (now == State::Recording || now == State::Paused) {
            EXPECT_NE(converter_->StreamState(), 0) << "recording without a file";
        }
    }
    if (!exited) {
        StopPress();
        ASSERT_TRUE(PumpUntil(State::Idle));
        ExpectIdleMeansIdle();
    }
    for (const std::string& name : recorded) {
        const auto path = (dir_ / name).string();
        if (!std::filesystem::exists(path)) {
            // Only a recording of nothing leaves no file (an empty one is deleted).
            EXPECT_EQ(written_[name], 0u) << name << ": a recording without its file";
            continue;
        }
        if (lossy_.count(name)) {
            // The device had no buffer for a moment: the gap is counted, not a splice.
            std::cout << name << " lost pieces; its stream is not compared\n";
            continue;
        }
        EXPECT_EQ(CounterStreamProblem(WaveData(path), gappy_.count(name) != 0), "") << name;
    }
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        EXPECT_TRUE(attempted.count(e.path().filename().string()))
            << e.path().filename() << " was never asked for";
    // A box only with a failure.
    if (failures_ == 0) {
        EXPECT_EQ(boxes_.Count(), 0u);
    }
    std::cout << recorded.size() << " recordings, " << failures_ << " failures" << std::endl;
}

}  // namespace
}  // namespace tw
