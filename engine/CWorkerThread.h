#pragma once
// The base of the two engine workers (recording and conversion thread): a thread of its own,
// the command protocol by which the main window asks it to start, stop or toggle pause, and
// the messages by which it answers.
//
// Main window's thread: constructor, SetOwner, Start, Stop, Request*, SetPriority,
// SetBufferMode, the display getters. Worker's thread: WorkLoop and everything it calls,
// including the Execute* runners and the On* command bodies.
//
// Commands: Request* sets a manual-reset request event (a second request before the thread
// ran the first merges with it; a start and a stop each call off the other when the thread
// has not run it yet, so the two never run in the opposite order of their requests and the
// worker ends up doing what was asked last). The derived WorkLoop waits on the events it
// serves and calls ExecuteStart / ExecuteStop / ExecutePause, which reset the request, run the
// command body and post WM_WORKER_STARTED / WM_WORKER_STOPPED on success and
// WM_WORKER_PAUSED(r) always. RequestStop without a thread posts WM_WORKER_STOPPED at once.
//
// Request ids: RequestStart and RequestStop take a number the caller chooses, and the report
// of the command carries, as its lParam, the id of the latest request of that kind made before
// the command ran (merged requests report the last one). The request and the reset of its
// event are one step under a lock, so a report with the id of the latest request means the
// command ran after that request, and once it is posted nothing of that request is left
// pending. A caller that asks again (a second Stop press) can thus tell the report of its last
// request from a late answer to an earlier one, which belongs to a recording already over.
//
// Semaphores: the first worker to Start creates the ring's freeSlots and filledSlots (count
// 0, maximum bufferCount); a second worker shares them; the last one to Stop closes them, so
// the next Start begins with fresh counts of 0.
//
// A derived class sets workerId in its constructor, overrides WorkLoop (which must return
// once quitRequest is set, checking it on every wake-up) and the command bodies it serves,
// and may override Start (allocate, copy bufferSize/bufferCount/holdCount from the ring, then
// call CWorkerThread::Start) and ReleaseWork (free what Start allocated). Its destructor must
// call Stop() first: the thread runs the derived WorkLoop.

#include <atomic>
#include <cstdint>

#include "engine/CBufferRing.h"
#include "engine/MessageSink.h"
#include "platform/prompt/MessageBoxes.h"
#include "platform/sync/Event.h"
#include "platform/sync/Mutex.h"
#include "platform/sync/Semaphore.h"
#include "platform/sync/Thread.h"
#include "platform/wavein/WaveIn.h"

namespace tw {

class CWorkerThread {
public:
    explicit CWorkerThread(CBufferRing* ring);
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;
    virtual ~CWorkerThread();

    // Where messages go and who shows the error boxes. Both may be null (nothing posted or
    // shown). Set before Start.
    int SetOwner(MessageSink* window, MessageBoxes* boxes);

    // 0, or -1 when the ring or its headers are missing, a semaphore or the thread cannot be
    // made (nothing is reported).
    virtual int Start();
    // Ends the thread and waits for it without time limit; closes the semaphores when this is
    // the last worker holding them, then ReleaseWork. Harmless without a thread. Returns 0.
    int Stop();

    // `requestId`: handed back as the lParam of the command's report (see above).
    int RequestStart(std::intptr_t requestId = 0);
    int RequestStop(std::intptr_t requestId = 0);
    int RequestPause();

    // 0 normal, 1 above normal, 2 highest (nice 0, -5, -10; a refused raise is ignored).
    // -1 when there is no thread.
    int SetPriority(int priority);
    // Pre-record (1) or record to file (0); read by the conversion thread once per buffer.
    int SetBufferMode(int flag);

    bool HasThread() const { return thread_.Exists(); }
    int WorkerId() const { return workerId_; }
    // The worker thread's kernel id (0 while there is none), for its priority.
    pid_t ThreadId() const { return thread_.Id(); }
    // Recording thread: buffers queued at the device; conversion thread: filled buffers taken
    // and not yet given back. Display only.
    std::int32_t Pending() const { return pending_.load(std::memory_order_relaxed); }
    std::int32_t BufferMode() const { return bufferMode_.load(std::memory_order_relaxed); }

protected:
    virtual void ReleaseWork() {}
    virtual int WorkLoop() = 0;
    virtual void CloseSemaphores();
    virtual int OnStart() { return 0; }
    virtual int OnStop() { return 0; }
    virtual int OnPause() { return 0; }

    int ExecuteStart();
    int ExecuteStop();
    int ExecutePause();

    // Posts to the owner window (nothing without one). Any thread.
    void Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);
    MessageSink* Owner() const { return owner_.load(std::memory_order_acquire); }
    MessageBoxes* Boxes() const { return boxes_.load(std::memory_order_acquire); }

    // The priority last set (0, 1, 2); SetOwnPriority is for the worker's own thread.
    int CurrentPriority() const { return priority_.load(std::memory_order_relaxed); }
    void SetOwnPriority(int priority);

    // Set by the main window, read by the worker (pointers published before the commands).
    std::atomic<MessageSink*> owner_{nullptr};
    std::atomic<MessageBoxes*> boxes_{nullptr};

    wavein::WAVEHDR* headers_ = nullptr;  // copy of ring.headers taken at Start

    // Request events: set by the main window, reset by the worker's Execute* runners.
    sync::Event quitRequest_;
    sync::Event threadEnded_;  // set by the thread as its very last action
    sync::Event startRequest_;
    sync::Event stopRequest_;
    sync::Event pauseRequest_;

    // Copies of the ring's semaphores, taken at Start (main window's thread), used by the
    // worker while its thread runs.
    sync::Semaphore* freeSlots_ = nullptr;
    sync::Semaphore* filledSlots_ = nullptr;

    // Written by the worker, read by the main window for display.
    std::atomic<std::int32_t> pending_{0};
    // Written by the main window, read by the conversion thread once per buffer; a lone flag
    // (nothing else is published with it), so relaxed order is enough.
    std::atomic<std::int32_t> bufferMode_{0};
    std::int32_t workerId_ = 0;  // set by the derived constructor
    CBufferRing* const ring_;
    // Copies of the ring's values, taken by the derived Start (main window's thread) before
    // the thread exists.
    std::uint32_t bufferSize_ = 0;
    std::uint32_t bufferCount_ = 0;
    std::int32_t holdCount_ = 0;

private:
    // Guards the start and stop requests' events together with their ids: taken by Request*
    // (main window's thread) and by ExecuteStart/ExecuteStop (worker) around the event's set
    // or reset and the id's write or read.
    sync::Mutex requestLock_;
    std::intptr_t startRequestId_ = 0;  // under requestLock_
    std::intptr_t stopRequestId_ = 0;   // under requestLock_

    sync::Thread thread_;  // main window's thread only
    std::atomic<int> priority_{0};
    bool holdsSemaphores_ = false;  // main window's thread only
};

}  // namespace tw
