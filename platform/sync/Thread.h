#pragma once
// A joinable thread with a kernel id, so that its priority can be set from another thread.
// Create, SetPriority, Join and the queries belong to the owning thread; the body runs on the
// new thread.

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <thread>

#include "platform/sync/Priority.h"

namespace tw::sync {

class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();  // joins a thread still running

    // Starts `body` on a new thread. False when a thread already exists or none could be made.
    // Returns once the new thread's kernel id is known.
    bool Create(std::function<void()> body);

    // Waits for the body to return. Harmless without a thread.
    void Join();

    bool Exists() const { return thread_.joinable(); }
    pid_t Id() const { return threadId_.load(std::memory_order_acquire); }

    // False when there is no thread; a refused raise still counts as success.
    bool SetPriority(ThreadPriority priority);

private:
    std::thread thread_;
    // Written once by the new thread before Create returns, read by the owner.
    std::atomic<pid_t> threadId_{0};
};

}  // namespace tw::sync
