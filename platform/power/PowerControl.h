#pragma once
// The system actions that end a timed recording (log off, restart, shut down, power off), the
// permission check that comes before them, and the lock that keeps the system from sleeping
// while a recording runs.
//
// Contract for every implementation:
// - User-interface thread only (the implementations make blocking calls with a bounded wait).
// - CheckPrivilege(action) asks whether this user may carry out the action without being
//   asked for a password. Log off needs no permission and always gives 0 without a call.
//   Result code 0: allowed; -1: the system service could not be asked (no bus, no service, a
//   call error or a timeout); -2: the service answered, but not with an unconditional yes (it
//   would refuse, or it would have to ask for a password, or the action is not available).
// - Perform(action) asks the system to carry out the action, never forcing it (programs that
//   object may still stop it) and never asking the user for a password. Code 0: the request
//   was accepted; -1: it was refused or could not be sent. Nothing here checks the permission:
//   the caller does that first.
// - Inhibit(what, who, why, mode, lock) takes a lock of the system's power management; the lock
//   holds until `lock` is released or destroyed. Code 0: `lock` holds it; -1: not taken (`lock`
//   is left empty).
// On failure `message` says what failed and the system's reason, in English.

#include <string>

#include "platform/power/InhibitLock.h"

namespace tw {

enum class PowerAction { LogOff, Reboot, Halt, PowerOff };

// "log off", "restart", "shut down", "power off": for messages.
const char* PowerActionName(PowerAction action);

struct PowerResult {
    int code = 0;         // 0 success; -1 failure; -2 refused (CheckPrivilege only)
    std::string message;  // empty on success
};

class PowerControl {
public:
    virtual ~PowerControl() = default;

    virtual PowerResult CheckPrivilege(PowerAction action) = 0;
    virtual PowerResult Perform(PowerAction action) = 0;
    virtual PowerResult Inhibit(const std::string& what, const std::string& who,
                                const std::string& why, const std::string& mode,
                                InhibitLock& lock) = 0;
};

}  // namespace tw
