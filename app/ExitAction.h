#pragma once
// The system action that ends an automatic exit, and its permission step.
// Modes: 1 log off, 2 restart, 3 shut down, 4 shut down and power off (the exit mode of the
// command line minus one). User-interface thread only.

#include <optional>

#include "platform/power/PowerControl.h"

namespace tw {

// The system action of a mode; none for a mode outside 1 to 4.
std::optional<PowerAction> ExitModeAction(int mode);

// 0: the action of `mode` may be carried out (log off and modes without an action always may);
// -1: the permission could not be asked for; -2: the system would not allow it.
int EnableShutdownPrivilege(int mode, PowerControl& power);

// For restart, shut down and power off, EnableShutdownPrivilege first: anything but 0 returns
// -1 without any system request. Otherwise the request is made (never forced) and 0 returned,
// whatever the system answered; a mode without an action returns 0 at once.
int PerformExitAction(int mode, PowerControl& power);

}  // namespace tw
