#include "platform/sync/Event.h"

namespace tw::sync {

Event::Event(enum Reset mode, bool initiallySet)
    : autoReset_(mode == Reset::Auto), set_(initiallySet) {}

void Event::Set() {
    Change([this] { set_ = true; });
}

void Event::Reset() {
    // A reset satisfies no waiter, so nobody is woken for it: the recorder resets its
    // device event once per buffer, and each wake-up costs every waiting thread a switch.
    LockShared();
    set_ = false;
    UnlockShared();
}

bool Event::IsSet() const {
    LockShared();
    const bool value = set_;
    UnlockShared();
    return value;
}

void Event::AcquireLocked() {
    if (autoReset_) set_ = false;
}

}  // namespace tw::sync
