/*
 * Turns the two failure marks into the process's exit status.
 */
#include "app/RunOutcome.h"

namespace tw {

int RunOutcome::ExitStatus() const {
    return engineError_ || autoRecordFailed_ ? kExitEngineError : kExitNormal;
}

}  // namespace tw
