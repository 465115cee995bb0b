#pragma once
// An event: manual-reset (stays signalled for every waiter until Reset) or auto-reset
// (a wait that reports it resets it, so one waiter wakes per Set). Created non-signalled
// unless asked otherwise. Any thread may call any operation.

#include "platform/sync/Waitable.h"

namespace tw::sync {

class Event final : public Waitable {
public:
    enum class Reset { Manual, Auto };

    explicit Event(Reset mode = Reset::Manual, bool initiallySet = false);

    void Set();
    void Reset();
    bool IsSet() const;  // a snapshot; never consumes an auto-reset event

private:
    bool IsSignalledLocked() const override { return set_; }
    void AcquireLocked() override;

    const bool autoReset_;
    bool set_;  // guarded by the shared lock
};

}  // namespace tw::sync
