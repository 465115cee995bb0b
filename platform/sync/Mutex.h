#pragma once
// A plain mutex and the scoped single lock the workers hold while they work on a buffer.
// Not recursive. Any thread may lock; only the holder unlocks.

#include <mutex>

namespace tw::sync {

class Mutex {
public:
    void Lock() { mutex_.lock(); }
    bool TryLock() { return mutex_.try_lock(); }
    void Unlock() { mutex_.unlock(); }

    // For std::lock_guard and friends.
    void lock() { Lock(); }
    bool try_lock() { return TryLock(); }
    void unlock() { Unlock(); }

private:
    std::mutex mutex_;
};

// Locks on construction (unless told not to) and unlocks on destruction if still held.
class SingleLock {
public:
    explicit SingleLock(Mutex& mutex, bool lockNow = true);
    SingleLock(const SingleLock&) = delete;
    SingleLock& operator=(const SingleLock&) = delete;
    ~SingleLock();

    void Lock();
    void Unlock();
    bool IsLocked() const { return locked_; }

private:
    Mutex& mutex_;
    bool locked_ = false;
};

}  // namespace tw::sync
