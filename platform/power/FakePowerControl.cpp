/*
 * Stands in for the system's power control: each call is recorded first and then answered from the
 * public code fields, so refused requests appear in the record too. Inhibit gives the caller the
 * read end of a pipe and keeps the write end, through which LockReleased can tell whether the lock
 * is still held.
 */
#include "platform/power/FakePowerControl.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tw {

PowerResult FakePowerControl::CheckPrivilege(PowerAction action) {
    requests_.push_back({Request::Kind::CheckPrivilege, action, {}, {}, {}, {}});
    if (action == PowerAction::LogOff || privilegeCode == 0) return {};
    return {privilegeCode, "refused by the test"};
}

PowerResult FakePowerControl::Perform(PowerAction action) {
    requests_.push_back({Request::Kind::Perform, action, {}, {}, {}, {}});
    if (performCode == 0) return {};
    return {performCode, "refused by the test"};
}

PowerResult FakePowerControl::Inhibit(const std::string& what, const std::string& who,
                                      const std::string& why, const std::string& mode,
                                      InhibitLock& lock) {
    // LogOff is just a filler here; Performed skips this entry by its kind.
    requests_.push_back({Request::Kind::Inhibit, PowerAction::LogOff, what, who, why, mode});
    lock.Release();
    if (inhibitCode != 0) return {inhibitCode, "refused by the test"};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {-1, "pipe failed"};
    // Added on success only, so indexes count locks handed out, not Inhibit calls.
    writeEnds_.emplace_back(fds[1]);
    lock.Reset(fds[0]);
    return {};
}

bool FakePowerControl::LockReleased(std::size_t index) const {
    if (index >= writeEnds_.size()) return false;
    // A pipe whose read end is closed reports an error on its write end.
    pollfd end{writeEnds_[index].Fd(), POLLOUT, 0};
    // The zero timeout makes this a check without waiting.
    return ::poll(&end, 1, 0) == 1 && (end.revents & POLLERR) != 0;
}

std::vector<PowerAction> FakePowerControl::Performed() const {
    std::vector<PowerAction> actions;
    for (const Request& r : requests_)
        if (r.kind == Request::Kind::Perform) actions.push_back(r.action);
    return actions;
}

}  // namespace tw
