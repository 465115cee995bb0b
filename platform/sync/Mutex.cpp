/*
 * Keeps locked_ in step with the mutex, so a repeated Lock or Unlock does nothing and destruction
 * releases only what this object holds.
 */
#include "platform/sync/Mutex.h"

namespace tw::sync {

SingleLock::SingleLock(Mutex& mutex, bool lockNow) : mutex_(mutex) {
    if (lockNow) Lock();
}

SingleLock::~SingleLock() {
    if (locked_) Unlock();
}

void SingleLock::Lock() {
    if (locked_) return;
    mutex_.Lock();
    locked_ = true;
}

void SingleLock::Unlock() {
    if (!locked_) return;
    mutex_.Unlock();
    locked_ = false;
}

}  // namespace tw::sync
