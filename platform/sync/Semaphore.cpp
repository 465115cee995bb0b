/*
 * Keeps a count between 0 and the maximum under the shared lock; waiters wake after each Release,
 * even a refused one.
 */
#include "platform/sync/Semaphore.h"

namespace tw::sync {

Semaphore::Semaphore(std::int32_t initialCount, std::int32_t maximumCount)
    : maximum_(maximumCount), count_(initialCount) {}

bool Semaphore::Release(std::int32_t releaseCount, std::int32_t* previousCount) {
    bool ok = false;
    Change([&] {
        if (previousCount) *previousCount = count_;
        // Compared with the room left, so the sum cannot overflow: count 3 of maximum 5 leaves 2,
        // and releasing 3 fails.
        if (releaseCount > 0 && releaseCount <= maximum_ - count_) {
            count_ += releaseCount;
            ok = true;
        }
    });
    return ok;
}

std::int32_t Semaphore::Count() const {
    LockShared();
    const std::int32_t value = count_;
    UnlockShared();
    return value;
}

}  // namespace tw::sync
