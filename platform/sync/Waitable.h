#pragma once
// Kernel-style objects that a thread can wait for, with the semantics the workers rely on:
//
//  * WaitForAny() over up to kMaxWaitObjects objects reports the LOWEST signalled index and
//    acquires only that object: a semaphore gives up one count only when it is the object
//    reported; a manual-reset event is never consumed; an auto-reset event is reset when it is
//    the object reported.
//  * Signalled state is seen by every waiter: one Set() of a manual-reset event wakes all.
//
// All objects share one lock, which makes a wait over several objects atomic: the check of
// the list and the acquisition of the reported object happen together. A change wakes only
// the threads waiting for the object that changed: each hand-over of a buffer between the
// engine's threads would otherwise wake every waiting thread, and a wake-up that finds
// nothing to do costs as much as a real one.
//
// Every operation may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace tw::sync {

inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;
inline constexpr std::size_t kMaxWaitObjects = 8;

// Results of WaitForAny besides an index 0..n-1.
inline constexpr int kWaitTimeout = -1;
inline constexpr int kWaitFailed = -2;  // an empty slot, or more than kMaxWaitObjects

struct WaitNode;
struct WaitRegistration;

class Waitable {
public:
    Waitable() = default;
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;
    virtual ~Waitable() = default;

protected:
    friend int WaitForAny(Waitable* const* objects, std::size_t count, std::uint32_t timeoutMs);

    // Both are called with the shared lock held.
    virtual bool IsSignalledLocked() const = 0;
    virtual void AcquireLocked() = 0;

    // Runs `change` under the shared lock and wakes this object's waiters afterwards.
    template <typename F>
    void Change(F&& change) {
        LockShared();
        change();
        UnlockSharedAndNotify();
    }
    static void LockShared();
    static void UnlockShared();
    void UnlockSharedAndNotify();

private:
    friend struct WaitRegistration;
    WaitNode* waiters_ = nullptr;  // threads waiting for this object; shared lock
};

// Waits until one of `objects` is signalled, or `timeoutMs` ms pass (0 polls, kInfinite
// waits without limit). Returns the lowest signalled index, kWaitTimeout or kWaitFailed.
int WaitForAny(Waitable* const* objects, std::size_t count, std::uint32_t timeoutMs);

inline int WaitForAny(std::initializer_list<Waitable*> objects,
                      std::uint32_t timeoutMs = kInfinite) {
    return WaitForAny(objects.begin(), objects.size(), timeoutMs);
}

// Waits for one object; true when it was signalled (and acquired) in time.
inline bool WaitFor(Waitable& object, std::uint32_t timeoutMs = kInfinite) {
    Waitable* list[] = {&object};
    return WaitForAny(list, 1, timeoutMs) == 0;
}

}  // namespace tw::sync
