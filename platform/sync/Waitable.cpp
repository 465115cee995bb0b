#include "platform/sync/Waitable.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tw::sync {
namespace {

// Never destroyed: a thread that ends during the program's exit still gives its waiter back.
std::mutex& SharedLock() {
    static auto* lock = new std::mutex();
    return *lock;
}

// A waiting thread's wake-up. Waiters are never destroyed, only handed to the next thread
// that needs one: a notify that arrives after its thread stopped waiting (or ended) is then
// only a spurious wake-up of whoever waits on it next, which every wait loop tolerates.
struct Waiter {
    std::condition_variable wake;
    Waiter* nextFree = nullptr;
};

Waiter* gFreeWaiters = nullptr;  // shared lock

// The calling thread's waiter, taken from the free list (or made) on its first wait and given
// back when the thread ends.
class ThreadWaiter {
public:
    ~ThreadWaiter() {
        if (!waiter_) return;
        std::lock_guard<std::mutex> guard(SharedLock());
        waiter_->nextFree = gFreeWaiters;
        gFreeWaiters = waiter_;
    }
    // Called with the shared lock held.
    Waiter& GetLocked() {
        if (!waiter_) {
            if (gFreeWaiters) {
                waiter_ = gFreeWaiters;
                gFreeWaiters = waiter_->nextFree;
                waiter_->nextFree = nullptr;
            } else {
                waiter_ = new Waiter();  // kept for good, see Waiter
            }
        }
        return *waiter_;
    }

private:
    Waiter* waiter_ = nullptr;
};

thread_local ThreadWaiter tThreadWaiter;

}  // namespace

// One waiting thread in one object's list of waiters.
struct WaitNode {
    Waiter* waiter = nullptr;
    WaitNode* prev = nullptr;
    WaitNode* next = nullptr;
};

// A wait's entries in the lists of the objects it waits for; linked and unlinked under the
// shared lock.
struct WaitRegistration {
    std::array<WaitNode, kMaxWaitObjects> nodes{};
    Waitable* const* objects = nullptr;
    std::size_t count = 0;
    bool linked = false;

    void Link(Waiter& waiter) {
        for (std::size_t i = 0; i < count; ++i) {
            WaitNode& node = nodes[i];
            node.waiter = &waiter;
            node.prev = nullptr;
            node.next = objects[i]->waiters_;
            if (node.next) node.next->prev = &node;
            objects[i]->waiters_ = &node;
        }
        linked = true;
    }
    void Unlink() {
        if (!linked) return;
        for (std::size_t i = 0; i < count; ++i) {
            WaitNode& node = nodes[i];
            if (node.prev)
                node.prev->next = node.next;
            else
                objects[i]->waiters_ = node.next;
            if (node.next) node.next->prev = node.prev;
        }
        linked = false;
    }
};

void Waitable::LockShared() { SharedLock().lock(); }

void Waitable::UnlockShared() { SharedLock().unlock(); }

void Waitable::UnlockSharedAndNotify() {
    // The waiters are taken under the lock and woken after it is released, so that a woken
    // thread does not run straight into the lock still held here.
    std::array<Waiter*, 16> woken{};
    std::size_t n = 0;
    for (WaitNode* node = waiters_; node; node = node->next) {
        if (n < woken.size()) {
            woken[n++] = node->waiter;
        } else {
            node->waiter->wake.notify_one();  // a crowd: the rest are woken under the lock
        }
    }
    SharedLock().unlock();
    for (std::size_t i = 0; i < n; ++i) woken[i]->wake.notify_one();
}

int WaitForAny(Waitable* const* objects, std::size_t count, std::uint32_t timeoutMs) {
    if (count == 0 || count > kMaxWaitObjects) return kWaitFailed;
    for (std::size_t i = 0; i < count; ++i) {
        if (objects[i] == nullptr) return kWaitFailed;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> guard(SharedLock());
    WaitRegistration registration;
    registration.objects = objects;
    registration.count = count;
    auto signalled = [&]() -> int {
        for (std::size_t i = 0; i < count; ++i) {
            if (objects[i]->IsSignalledLocked()) {
                objects[i]->AcquireLocked();
                registration.Unlink();
                return static_cast<int>(i);
            }
        }
        return kWaitTimeout;
    };
    for (;;) {
        if (const int r = signalled(); r != kWaitTimeout) return r;
        if (timeoutMs == 0) return kWaitTimeout;
        Waiter& waiter = tThreadWaiter.GetLocked();
        if (!registration.linked) registration.Link(waiter);
        if (timeoutMs == kInfinite) {
            waiter.wake.wait(guard);
        } else if (waiter.wake.wait_until(guard, deadline) == std::cv_status::timeout) {
            // One last look: a change may have landed together with the time-out.
            const int r = signalled();
            registration.Unlink();
            return r;
        }
    }
}

}  // namespace tw::sync
