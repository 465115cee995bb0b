#pragma once
// The recording's sequence without widgets: Record, Pause, Stop and Exit as the window hands
// them on, the workers' reports, the command-line period and the countdown of an automatic
// exit. It owns the state, the ring's sizing and header array, the pause clock, the stop
// presses and the exit attempts; it drives the recording and conversion threads through
// their worker commands and tells the window what to show through a RecordingListener.
//
// States and their transitions:
//   Idle         --Record-->            Starting      (conversion worker asked to start)
//   Starting     --converter started--> PreRecording  (recording worker asked to start)
//   PreRecording --recorder started-->  Recording
//   Recording    <--pause report-->     Paused
//   any          --Stop, failure, period--> Stopping (Exiting after an exit attempt)
//   Recording    --period with a system action--> CountingDown (the stop runs meanwhile)
//   Stopping     --converter stopped--> Idle;  Exiting --converter stopped--> Ended
//   CountingDown --countdown over or an exit attempt--> Ended, or Exiting until the
//                                                        converter has stopped
// A stop asked for before the capture runs is never followed by a start of the recorder, and
// Record does nothing until the last recording has ended: Idle means both workers are idle
// and no device or file is open. Every request to a worker carries a new request id, and only
// the report of the latest request of its kind counts: the recorder is asked again at each
// Stop press, and an answer to an earlier ask, late or twice, would otherwise take the next
// recording's converter down as soon as it started. The period counts recorded time only: it runs
// from the conversion worker's start, stands still while paused, and is checked once per tick.
//
// User-interface thread only; `ring`, `recorder`, `converter` and `listener` must outlive it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/CBufferRing.h"
#include "engine/CRecordThread.h"
#include "ui/ConverterPort.h"

namespace tw {

// What the window does at the controller's steps.
class RecordingListener {
public:
    virtual ~RecordingListener() = default;
    // The capture runs: recording controls, title, sleep lock.
    virtual void RecordingStarted() = 0;
    // A stop was asked for: wait cursor, idle process class, the unattended run ends.
    virtual void StopBegun() = 0;
    // Both workers are idle again, the file closed: idle controls and title, lock released.
    virtual void RecordingEnded() = 0;
    // The workers were made anew (their priorities are set again).
    virtual void EngineRebuilt() = 0;
    // The ring could not be made for the capture format (too large a ring): both workers stay
    // stopped and nothing records until the format or the buffer count changes.
    virtual void RingFailed() {}
    // The command-line period ran out (it is 0 from now on).
    virtual void PeriodEnded() = 0;
    // The system action of an automatic exit is due: show its countdown (mode 1 log off ...
    // 4 power off), and report its end through CountdownFinished.
    virtual void StartCountdown(int mode) = 0;
    // An exit attempt during the countdown: close it without the action.
    virtual void CancelCountdown() = 0;
    // The Exit sequence is complete (or a third attempt ends it at once): close the window.
    virtual void ExitNow() = 0;
};

class RecordingController {
public:
    enum class State {
        Idle,
        Starting,
        PreRecording,
        Recording,
        Paused,
        Stopping,
        CountingDown,
        Exiting,
        Ended,  // the window closes; nothing more is done
    };

    // The ring's settings: TotalBuffTime and BeReadyTime, in one-second buffers.
    struct RingSize {
        int totalBuffTime = 0;
        int beReadyTime = 0;
        // The number of buffers, or 0 when the values cannot make a ring.
        int Buffers() const;
    };

    // `clockMs`: a steady clock in milliseconds (the period and the pause clock).
    RecordingController(CBufferRing& ring, CRecordThread& recorder, ConverterPort& converter,
                        RecordingListener& listener, std::function<std::int64_t()> clockMs);
    ~RecordingController();

    State CurrentState() const { return state_; }
    static const char* StateName(State state);
    // From Record's start request until the converter's stop report.
    bool Active() const { return busy_; }
    // A stop is under way (also while the countdown shows).
    bool Stopping() const {
        return state_ == State::Stopping || state_ == State::Exiting ||
               (state_ == State::CountingDown && busy_);
    }
    bool ExitRequested() const { return state_ == State::Exiting || state_ == State::Ended; }

    // Ends both workers, sizes the ring for the capture format and starts them again; -1 when
    // the ring cannot be made (the listener is told, and both workers stay stopped).
    int RebuildEngine(RingSize size);
    // The ring exists and both workers run.
    bool EngineReady() const { return engineReady_; }
    // Ends both workers and frees the header array (the window's end).
    void ShutDown();
    int RingBuffers() const { return ringBuffers_; }
    std::uint32_t MsPerBuffer() const { return msPerBuffer_; }

    // Record: rebuilds the engine when the ring's size changed, then asks `prepareFile` for the
    // output file (empty: refused, nothing starts) and starts the conversion worker. Only
    // while idle; true when the start was asked for.
    bool Record(RingSize size, const std::function<std::optional<std::string>()>& prepareFile);
    // Pause and Continue: only while the capture runs.
    void Pause();
    // The Stop button: the stop sequence; pressed again while the converter is busy, the
    // second press drops the backlog (buffer mode 1) and the fourth rebuilds the engine.
    void StopPress(RingSize size);
    int StopPresses() const { return stopPresses_; }
    // An Exit attempt (button, close box, signal): stops the recording and ends when the
    // converter has stopped; cancels a countdown; the third attempt of the process ends at once.
    void ExitAttempt();
    // Exit attempts of this process; never reset.
    static int ExitAttempts();
    // A failure ended the recording (WM_ENGINE_ERROR). `endRun`: nobody can act on it, so
    // the run ends after the stop.
    void EngineError(bool endRun);

    // The workers' reports: WM_WORKER_STARTED / WM_WORKER_STOPPED(workerId, requestId).
    void WorkerStarted(std::intptr_t workerId, std::intptr_t requestId);
    void WorkerStopped(std::intptr_t workerId, std::intptr_t requestId);
    void WorkerPaused(std::intptr_t result);

    // The command-line period (seconds; 0 none) and the automatic exit after it (0 none,
    // 1 exit, 2... a system action of mode autoExit - 1).
    void SetPeriod(std::int32_t seconds, int autoExit);
    std::int32_t PeriodSeconds() const { return periodSeconds_; }
    // One timer tick: ends the recording when the period ran out.
    void Tick();
    // The countdown window has ended (after the action or a cancel).
    void CountdownFinished();

    // When the conversion started, corrected by the pauses (ms of the clock).
    std::int64_t StartClockMs() const { return startClock_; }
    // Recorded milliseconds of the period so far (0 before the conversion started).
    std::int64_t PeriodElapsedMs() const;

private:
    void BeginStop();
    std::intptr_t NewRequestId();
    int AllocateRing(RingSize size);
    void FreeRing();

    CBufferRing& ring_;
    CRecordThread& recorder_;
    ConverterPort& converter_;
    RecordingListener& listener_;
    const std::function<std::int64_t()> clockMs_;

    State state_ = State::Idle;
    std::unique_ptr<wavein::WAVEHDR[]> headers_;
    int ringBuffers_ = 0;
    bool engineReady_ = false;
    std::uint32_t msPerBuffer_ = 0;
    int stopPresses_ = 0;
    std::int64_t startClock_ = 0;
    std::int64_t pausedAt_ = 0;  // clock at the pause report
    std::int32_t periodSeconds_ = 0;
    int autoExit_ = 0;
    bool busy_ = false;  // from Record's start request to the converter's stop report
    // The id of the last request made (ids are never 0), and of each request whose report
    // is awaited (0: none).
    std::intptr_t lastRequestId_ = 0;
    std::intptr_t converterStartId_ = 0;
    std::intptr_t recorderStartId_ = 0;
    std::intptr_t recorderStopId_ = 0;
    std::intptr_t converterStopId_ = 0;
};

}  // namespace tw
