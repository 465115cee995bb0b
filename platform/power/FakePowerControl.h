#pragma once
// PowerControl for tests: records every request and answers from settings; never touches the
// system. One thread at a time.

#include <string>
#include <vector>

#include "platform/power/InhibitLock.h"
#include "platform/power/PowerControl.h"

namespace tw {

class FakePowerControl final : public PowerControl {
public:
    struct Request {
        enum class Kind { CheckPrivilege, Perform, Inhibit } kind;
        PowerAction action = PowerAction::LogOff;  // CheckPrivilege and Perform
        std::string inhibitWhat;                   // Inhibit, with the three below
        std::string inhibitWho;
        std::string inhibitWhy;
        std::string inhibitMode;
    };

    // The answers given from now on.
    int privilegeCode = 0;  // for Reboot, Halt and PowerOff; log off is always allowed
    int performCode = 0;
    int inhibitCode = 0;  // 0: Inhibit hands out the read end of a fresh pipe

    PowerResult CheckPrivilege(PowerAction action) override;
    PowerResult Perform(PowerAction action) override;
    PowerResult Inhibit(const std::string& what, const std::string& who, const std::string& why,
                        const std::string& mode, InhibitLock& lock) override;

    const std::vector<Request>& Requests() const { return requests_; }
    // The actions Perform was asked for, in order.
    std::vector<PowerAction> Performed() const;

    // How many locks Inhibit handed out, and whether the index-th of them (0 = the first) has
    // been released: its holder closed the descriptor. The fake keeps the other end of each
    // lock's pipe for that until it is destroyed.
    std::size_t LocksHandedOut() const { return writeEnds_.size(); }
    bool LockReleased(std::size_t index) const;

private:
    std::vector<Request> requests_;
    std::vector<InhibitLock> writeEnds_;  // InhibitLock as a plain owner of a descriptor
};

}  // namespace tw
