#pragma once
// A counting semaphore with a maximum. A wait that reports it takes one count. Release
// beyond the maximum fails and changes nothing. Any thread may call any operation.

#include <cstdint>

#include "platform/sync/Waitable.h"

namespace tw::sync {

class Semaphore final : public Waitable {
public:
    // Caller guarantees 0 <= initialCount <= maximumCount and maximumCount > 0.
    Semaphore(std::int32_t initialCount, std::int32_t maximumCount);

    // Adds `releaseCount` (> 0). False, with the count unchanged, when that would pass the
    // maximum or releaseCount is not positive. `previousCount` receives the count before.
    bool Release(std::int32_t releaseCount = 1, std::int32_t* previousCount = nullptr);

    std::int32_t Count() const;  // a snapshot, for tests and diagnostics
    std::int32_t Maximum() const { return maximum_; }

private:
    bool IsSignalledLocked() const override { return count_ > 0; }
    void AcquireLocked() override { --count_; }

    const std::int32_t maximum_;
    std::int32_t count_;  // guarded by the shared lock
};

}  // namespace tw::sync
