#include "engine/CWorkerThread.h"

#include <cassert>

#include "engine/EngineMessages.h"
#include "platform/sync/Priority.h"

namespace tw {

CWorkerThread::CWorkerThread(CBufferRing* ring) : ring_(ring) {}

CWorkerThread::~CWorkerThread() {
    // The derived destructor has stopped the thread; a thread still running here would be
    // running a WorkLoop whose object is gone.
    assert(!thread_.Exists());
    if (thread_.Exists()) {
        quitRequest_.Set();
        thread_.Join();
    }
    CloseSemaphores();
}

int CWorkerThread::SetOwner(MessageSink* window, MessageBoxes* boxes) {
    owner_.store(window, std::memory_order_release);
    boxes_.store(boxes, std::memory_order_release);
    return 0;
}

int CWorkerThread::Start() {
    if (!ring_ || !ring_->headers) return -1;
    if (thread_.Exists()) return -1;
    headers_ = ring_->headers;
    if (!holdsSemaphores_) {
        const auto maximum = static_cast<std::int32_t>(ring_->bufferCount);
        if (maximum <= 0) return -1;
        if (!ring_->filledSlots) ring_->filledSlots = std::make_unique<sync::Semaphore>(0, maximum);
        if (!ring_->freeSlots) ring_->freeSlots = std::make_unique<sync::Semaphore>(0, maximum);
        filledSlots_ = ring_->filledSlots.get();
        freeSlots_ = ring_->freeSlots.get();
        holdsSemaphores_ = true;
        ++ring_->semaphoreUsers;
    }
    if (!thread_.Create([this] {
            WorkLoop();
            threadEnded_.Set();
        })) {
        CloseSemaphores();
        return -1;
    }
    if (priority_.load(std::memory_order_relaxed) != 0) {
        thread_.SetPriority(
            sync::ThreadPriorityFromLevel(priority_.load(std::memory_order_relaxed)));
    }
    return 0;
}

int CWorkerThread::Stop() {
    if (!thread_.Exists()) return 0;
    quitRequest_.Set();
    thread_.SetPriority(sync::ThreadPriority::AboveNormal);
    sync::WaitFor(threadEnded_);
    thread_.Join();
    // Both events stay set until reset, and this must wait for the join: a quit still set would
    // end the next WorkLoop at its first check.
    quitRequest_.Reset();
    threadEnded_.Reset();
    CloseSemaphores();
    ReleaseWork();
    return 0;
}

void CWorkerThread::CloseSemaphores() {
    freeSlots_ = nullptr;
    filledSlots_ = nullptr;
    if (!holdsSemaphores_) return;
    holdsSemaphores_ = false;
    // With two workers the count goes 1, 2 on starting and 1, 0 on stopping; only the step to 0
    // destroys the semaphores, as the other worker may still be waiting on them.
    if (ring_ && --ring_->semaphoreUsers <= 0) {
        ring_->semaphoreUsers = 0;
        ring_->freeSlots.reset();
        ring_->filledSlots.reset();
    }
}

int CWorkerThread::RequestStart(std::intptr_t requestId) {
    if (!thread_.Exists()) return 0;
    const sync::SingleLock lock(requestLock_);
    startRequestId_ = requestId;
    // A stop not run yet is called off: left behind by an earlier recording (a thread that
    // ended before it ran it), it would end this one as soon as it started.
    stopRequest_.Reset();
    startRequest_.Set();
    return 0;
}

int CWorkerThread::RequestStop(std::intptr_t requestId) {
    if (!thread_.Exists()) {
        {
            // Answered here: nothing of it may run on a thread made later.
            const sync::SingleLock lock(requestLock_);
            stopRequestId_ = requestId;
            stopRequest_.Reset();
        }
        Post(WM_WORKER_STOPPED, workerId_, requestId);
        return 0;
    }
    const sync::SingleLock lock(requestLock_);
    stopRequestId_ = requestId;
    // A start the thread has not run yet is called off: run after the stop, it would leave
    // the worker running when the window believes it stopped.
    startRequest_.Reset();
    stopRequest_.Set();
    return 0;
}

int CWorkerThread::RequestPause() {
    if (thread_.Exists()) pauseRequest_.Set();
    return 0;
}

int CWorkerThread::SetPriority(int priority) {
    if (!thread_.Exists()) return -1;
    priority_.store(priority, std::memory_order_relaxed);
    thread_.SetPriority(sync::ThreadPriorityFromLevel(priority));
    return 0;
}

void CWorkerThread::SetOwnPriority(int priority) {
    priority_.store(priority, std::memory_order_relaxed);
    sync::SetThreadNice(sync::CurrentThreadId(),
                        sync::NiceValue(sync::ThreadPriorityFromLevel(priority)));
}

int CWorkerThread::SetBufferMode(int flag) {
    // Nothing else is published with the mode: the conversion thread acts on the value alone.
    bufferMode_.store(flag, std::memory_order_relaxed);
    return 0;
}

int CWorkerThread::ExecuteStart() {
    std::intptr_t requestId = 0;
    {
        const sync::SingleLock lock(requestLock_);
        // Called off by a stop since the wait returned (see RequestStop).
        if (!startRequest_.IsSet()) return 0;
        startRequest_.Reset();
        requestId = startRequestId_;
    }
    const int r = OnStart();
    if (r == 0) Post(WM_WORKER_STARTED, workerId_, requestId);
    return r;
}

int CWorkerThread::ExecuteStop() {
    std::intptr_t requestId = 0;
    {
        const sync::SingleLock lock(requestLock_);
        // Called off by a start since the wait returned (see RequestStart).
        if (!stopRequest_.IsSet()) return 0;
        stopRequest_.Reset();
        requestId = stopRequestId_;
    }
    const int r = OnStop();
    if (r == 0) Post(WM_WORKER_STOPPED, workerId_, requestId);
    return r;
}

int CWorkerThread::ExecutePause() {
    pauseRequest_.Reset();
    const int r = OnPause();
    Post(WM_WORKER_PAUSED, workerId_, r);
    return r;
}

void CWorkerThread::Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    // The pointer is loaded once, so a SetOwner(nullptr) between test and call cannot turn it
    // null.
    if (MessageSink* owner = Owner()) owner->Post(message, wParam, lParam);
}

}  // namespace tw
