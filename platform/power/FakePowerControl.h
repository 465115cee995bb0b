#pragma once
// PowerControl for tests: records every request and answers from settings; never touches the
// system. One thread at a time.

#include <string>
#include <vector>

#include "platform/power/PowerControl.h"

namespace tw {

class FakePowerControl final : public PowerControl {
public:
    struct Request {
        enum class Kind { CheckPrivilege, Perform, Inhibit } kind;
        PowerAction action = PowerAction::LogOff;  // CheckPrivilege and Perform
        std::string inhibitWhat;                   // Inhibit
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

private:
    std::vector<Request> requests_;
};

}  // namespace tw
