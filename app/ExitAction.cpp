/*
 * Maps an exit mode to a power action, asks whether the system permits it, then requests it.
 */
#include "app/ExitAction.h"

namespace tw {

std::optional<PowerAction> ExitModeAction(int mode) {
    switch (mode) {
        case 1:
            return PowerAction::LogOff;
        case 2:
            return PowerAction::Reboot;
        case 3:
            return PowerAction::Halt;
        case 4:
            return PowerAction::PowerOff;
        default:
            return std::nullopt;
    }
}

int EnableShutdownPrivilege(int mode, PowerControl& power) {
    const auto action = ExitModeAction(mode);
    if (!action || *action == PowerAction::LogOff) return 0;
    const PowerResult result = power.CheckPrivilege(*action);
    if (result.code == 0) return 0;
    // Only -2 keeps its meaning; another nonzero code, such as 5, is reported as -1.
    return result.code == -2 ? -2 : -1;
}

int PerformExitAction(int mode, PowerControl& power) {
    const auto action = ExitModeAction(mode);
    if (!action) return 0;
    // Log off skips the permission check; for modes 2 to 4 a result of -1 or -2 ends here, before
    // Perform.
    if (*action != PowerAction::LogOff && EnableShutdownPrivilege(mode, power) != 0) return -1;
    // The program exits next in any case; a refused request changes nothing for it.
    (void)power.Perform(*action);
    return 0;
}

}  // namespace tw
