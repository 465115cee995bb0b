#include "ui/RecordingController.h"

#include <limits>

#include "engine/EngineMessages.h"
#include "ui/StatusText.h"

namespace tw {
namespace {

// Once per process, never reset: the third attempt ends even a window that no longer
// answers its workers.
int gExitAttempts = 0;

}  // namespace

int RecordingController::RingSize::Buffers() const {
    // Each setting counts one buffer more than it says; negative or huge values from a
    // hand-edited file make no ring (and must not overflow).
    const std::int64_t total = std::int64_t{totalBuffTime} + 1;
    const std::int64_t ready = std::int64_t{beReadyTime} + 1;
    if (total <= 0 || ready <= 0) return 0;
    const std::int64_t buffers = total + ready;
    return buffers > std::numeric_limits<int>::max() ? 0 : static_cast<int>(buffers);
}

RecordingController::RecordingController(CBufferRing& ring, CRecordThread& recorder,
                                         ConverterPort& converter, RecordingListener& listener,
                                         std::function<std::int64_t()> clockMs)
    : ring_(ring),
      recorder_(recorder),
      converter_(converter),
      listener_(listener),
      clockMs_(std::move(clockMs)) {}

RecordingController::~RecordingController() { ShutDown(); }

const char* RecordingController::StateName(State state) {
    switch (state) {
        case State::Idle:
            return "idle";
        case State::Starting:
            return "starting";
        case State::PreRecording:
            return "pre-recording";
        case State::Recording:
            return "recording";
        case State::Paused:
            return "paused";
        case State::Stopping:
            return "stopping";
        case State::CountingDown:
            return "counting down";
        case State::Exiting:
            return "exiting";
        case State::Ended:
            return "ended";
    }
    return "?";
}

int RecordingController::ExitAttempts() { return gExitAttempts; }

// ---- Ring ----------------------------------------------------------------------------------

void RecordingController::FreeRing() {
    ring_.headers = nullptr;
    headers_.reset();
}

int RecordingController::AllocateRing(RingSize size) {
    FreeRing();
    const WAVEFORMATEX* capture = recorder_.CaptureFormat();
    if (capture == nullptr || capture->wFormatTag == 0 || capture->nAvgBytesPerSec == 0) return -1;
    const int buffers = size.Buffers();
    ringBuffers_ = buffers;
    if (buffers <= 0) return -1;
    ring_.bufferCount = static_cast<std::uint32_t>(buffers);
    ring_.holdCount = size.beReadyTime + 1;
    ring_.bufferSize = capture->nAvgBytesPerSec;
    msPerBuffer_ = static_cast<std::uint32_t>(std::uint64_t{ring_.bufferSize} * 1000 /
                                              capture->nAvgBytesPerSec);
    headers_ = std::make_unique<wavein::WAVEHDR[]>(static_cast<std::size_t>(buffers));
    ring_.headers = headers_.get();
    return 0;
}

int RecordingController::RebuildEngine(RingSize size) {
    // The threads end before the header array they use is replaced.
    recorder_.Stop();
    converter_.Worker().Stop();
    // The recorder refuses a ring larger than it can be given.
    engineReady_ = AllocateRing(size) == 0 && recorder_.Start() == 0;
    if (!engineReady_) {
        recorder_.Stop();
        FreeRing();
        listener_.RingFailed();
        return -1;
    }
    converter_.Worker().Start();
    listener_.EngineRebuilt();
    return 0;
}

void RecordingController::ShutDown() {
    recorder_.Stop();
    converter_.Worker().Stop();
    engineReady_ = false;
    FreeRing();
}

// ---- Commands ------------------------------------------------------------------------------

bool RecordingController::Record(RingSize size,
                                 const std::function<std::optional<std::string>()>& prepareFile) {
    // Until the last recording has ended, a press would prepare the file it is writing.
    if (state_ != State::Idle) return false;
    stopPresses_ = 0;
    if ((ringBuffers_ != size.Buffers() || !engineReady_) && RebuildEngine(size) != 0) return false;
    const std::optional<std::string> file = prepareFile();
    if (!file) return false;
    converter_.SetFileName(*file);
    recorder_.SetupHeaders();
    state_ = State::Starting;
    busy_ = true;
    converterStartId_ = NewRequestId();
    converter_.Worker().RequestStart(converterStartId_);
    return true;
}

void RecordingController::Pause() {
    if (state_ == State::Recording || state_ == State::Paused) recorder_.RequestPause();
}

std::intptr_t RecordingController::NewRequestId() {
    if (lastRequestId_ == std::numeric_limits<std::intptr_t>::max()) lastRequestId_ = 0;
    return ++lastRequestId_;
}

void RecordingController::BeginStop() {
    listener_.StopBegun();
    // A start asked for is answered no more; each ask of the recorder replaces the one before.
    converterStartId_ = 0;
    recorderStartId_ = 0;
    recorderStopId_ = NewRequestId();
    recorder_.RequestStop(recorderStopId_);
}

void RecordingController::StopPress(RingSize size) {
    switch (state_) {
        case State::CountingDown:
        case State::Ended:
            return;
        case State::Exiting:
            break;
        default:
            state_ = State::Stopping;
            break;
    }
    BeginStop();
    const int stream = converter_.StreamState();
    if (stream == 2 || stream == 3) {
        ++stopPresses_;
        if (stopPresses_ == 2) {
            recorder_.SetBufferMode(1);
            converter_.Worker().SetBufferMode(1);
        }
        if (stopPresses_ >= 4) RebuildEngine(size);
    }
}

void RecordingController::ExitAttempt() {
    if (state_ == State::Ended) return;
    ++gExitAttempts;
    if (state_ == State::CountingDown) {
        // The system action is called off; the stop asked for by the period goes on.
        state_ = busy_ ? State::Exiting : State::Ended;
        listener_.CancelCountdown();
        if (state_ == State::Ended) {
            listener_.ExitNow();
            return;
        }
    }
    if (gExitAttempts >= 3) {
        state_ = State::Ended;
        listener_.ExitNow();
        return;
    }
    state_ = State::Exiting;
    BeginStop();
}

void RecordingController::EngineError(bool endRun) {
    switch (state_) {
        case State::Stopping:
            // A failure met on the way to a stop (a device that does not close): the stop
            // under way ends the recording; the recorder is not asked again.
            if (endRun) state_ = State::Exiting;
            return;
        case State::Exiting:
        case State::CountingDown:
        case State::Ended:
            return;
        default:
            break;
    }
    if (endRun) {
        ExitAttempt();
    } else {
        state_ = State::Stopping;
        BeginStop();
    }
}

// ---- Reports -------------------------------------------------------------------------------

void RecordingController::WorkerStarted(std::intptr_t workerId, std::intptr_t requestId) {
    if (workerId == kConvertWorkerId) {
        // A stop asked for during the start: the recorder is not started, and its stop
        // report (asked for with the stop) takes the converter down again.
        if (state_ != State::Starting || requestId != converterStartId_) return;
        converterStartId_ = 0;
        startClock_ = clockMs_();
        state_ = State::PreRecording;
        recorderStartId_ = NewRequestId();
        recorder_.RequestStart(recorderStartId_);
    } else if (workerId == kRecordWorkerId) {
        if (state_ != State::PreRecording || requestId != recorderStartId_) return;
        recorderStartId_ = 0;
        state_ = State::Recording;
        listener_.RecordingStarted();
    }
}

void RecordingController::WorkerStopped(std::intptr_t workerId, std::intptr_t requestId) {
    if (workerId == kRecordWorkerId) {
        // Only the answer to the latest ask; an earlier one is superseded by it.
        if (requestId != recorderStopId_ || requestId == 0) return;
        recorderStopId_ = 0;
        converterStopId_ = NewRequestId();
        converter_.Worker().RequestStop(converterStopId_);
        return;
    }
    if (workerId != kConvertWorkerId || state_ == State::Ended) return;
    if (requestId != converterStopId_ || requestId == 0) return;
    converterStopId_ = 0;
    // The recorder was asked again meanwhile: its answer stops the converter once more, and
    // only then are both idle.
    if (recorderStopId_ != 0) return;
    busy_ = false;
    listener_.RecordingEnded();
    if (state_ == State::CountingDown) return;  // the countdown decides what follows
    if (state_ == State::Exiting) {
        state_ = State::Ended;
        listener_.ExitNow();
        return;
    }
    state_ = State::Idle;
}

void RecordingController::WorkerPaused(std::intptr_t result) {
    if (result == 1) {
        pausedAt_ = clockMs_();
        if (state_ == State::Recording) state_ = State::Paused;
    } else if (result == 0) {
        // The paused time does not count: the start moves on by it.
        if (state_ == State::Paused) {
            startClock_ += clockMs_() - pausedAt_;
            state_ = State::Recording;
        }
    }
}

// ---- Period and countdown ------------------------------------------------------------------

void RecordingController::SetPeriod(std::int32_t seconds, int autoExit) {
    periodSeconds_ = seconds;
    autoExit_ = autoExit;
}

std::int64_t RecordingController::PeriodElapsedMs() const {
    switch (state_) {
        case State::PreRecording:
        case State::Recording:
            return clockMs_() - startClock_;
        case State::Paused:
            return pausedAt_ - startClock_;
        default:
            return 0;
    }
}

void RecordingController::Tick() {
    if (periodSeconds_ <= 0) return;
    // The clock runs from the conversion's start and stands still while paused.
    if (state_ != State::PreRecording && state_ != State::Recording) return;
    if (!PeriodExpired(clockMs_(), startClock_, periodSeconds_)) return;
    periodSeconds_ = 0;
    listener_.PeriodEnded();
    if (autoExit_ == 1) {
        ExitAttempt();
        return;
    }
    if (autoExit_ >= 2) {
        // The countdown runs while the recording is finished.
        state_ = State::CountingDown;
        BeginStop();
        listener_.StartCountdown(autoExit_ - 1);
        return;
    }
    state_ = State::Stopping;
    BeginStop();
}

void RecordingController::CountdownFinished() {
    if (state_ != State::CountingDown) return;
    // What follows the countdown is an exit attempt, as the Exit button's.
    ++gExitAttempts;
    if (busy_ && gExitAttempts < 3) {
        state_ = State::Exiting;
        return;
    }
    state_ = State::Ended;
    listener_.ExitNow();
}

}  // namespace tw
