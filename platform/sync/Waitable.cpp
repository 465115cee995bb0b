#include "platform/sync/Waitable.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tw::sync {
namespace {

struct SharedState {
    std::mutex lock;
    std::condition_variable changed;
};

SharedState& Shared() {
    static SharedState state;
    return state;
}

}  // namespace

void Waitable::LockShared() { Shared().lock.lock(); }

void Waitable::UnlockShared() { Shared().lock.unlock(); }

void Waitable::UnlockSharedAndNotify() {
    Shared().lock.unlock();
    Shared().changed.notify_all();
}

int WaitForAny(Waitable* const* objects, std::size_t count, std::uint32_t timeoutMs) {
    if (count == 0 || count > kMaxWaitObjects) return kWaitFailed;
    for (std::size_t i = 0; i < count; ++i) {
        if (objects[i] == nullptr) return kWaitFailed;
    }

    SharedState& shared = Shared();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> guard(shared.lock);
    for (;;) {
        for (std::size_t i = 0; i < count; ++i) {
            if (objects[i]->IsSignalledLocked()) {
                objects[i]->AcquireLocked();
                return static_cast<int>(i);
            }
        }
        if (timeoutMs == 0) return kWaitTimeout;
        if (timeoutMs == kInfinite) {
            shared.changed.wait(guard);
        } else if (shared.changed.wait_until(guard, deadline) == std::cv_status::timeout) {
            // One last look: a change may have landed together with the time-out.
            for (std::size_t i = 0; i < count; ++i) {
                if (objects[i]->IsSignalledLocked()) {
                    objects[i]->AcquireLocked();
                    return static_cast<int>(i);
                }
            }
            return kWaitTimeout;
        }
    }
}

}  // namespace tw::sync
