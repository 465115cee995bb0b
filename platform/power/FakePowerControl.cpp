#include "platform/power/FakePowerControl.h"

#include <fcntl.h>
#include <unistd.h>

namespace tw {

PowerResult FakePowerControl::CheckPrivilege(PowerAction action) {
    requests_.push_back({Request::Kind::CheckPrivilege, action, {}});
    if (action == PowerAction::LogOff || privilegeCode == 0) return {};
    return {privilegeCode, "refused by the test"};
}

PowerResult FakePowerControl::Perform(PowerAction action) {
    requests_.push_back({Request::Kind::Perform, action, {}});
    if (performCode == 0) return {};
    return {performCode, "refused by the test"};
}

PowerResult FakePowerControl::Inhibit(const std::string& what, const std::string&,
                                      const std::string&, const std::string&, InhibitLock& lock) {
    requests_.push_back({Request::Kind::Inhibit, PowerAction::LogOff, what});
    lock.Release();
    if (inhibitCode != 0) return {inhibitCode, "refused by the test"};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {-1, "pipe failed"};
    ::close(fds[1]);
    lock.Reset(fds[0]);
    return {};
}

std::vector<PowerAction> FakePowerControl::Performed() const {
    std::vector<PowerAction> actions;
    for (const Request& r : requests_)
        if (r.kind == Request::Kind::Perform) actions.push_back(r.action);
    return actions;
}

}  // namespace tw
