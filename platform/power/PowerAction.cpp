/*
 * Maps each power action to a short English phrase for messages, with "unknown action" for a value
 * outside the enumeration.
 */
#include "platform/power/PowerControl.h"

namespace tw {

const char* PowerActionName(PowerAction action) {
    switch (action) {
        case PowerAction::LogOff:
            return "log off";
        case PowerAction::Reboot:
            return "restart";
        case PowerAction::Halt:
            return "shut down";
        case PowerAction::PowerOff:
            return "power off";
    }
    return "unknown action";
}

}  // namespace tw
