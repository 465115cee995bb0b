#pragma once
// PowerControl over systemd-logind (org.freedesktop.login1 on the given D-Bus connection;
// the program passes the system bus, tests a private bus).
//
// - CheckPrivilege: CanReboot / CanHalt / CanPowerOff; allowed only on "yes" ("challenge"
//   would need a password, "no" and "na" cannot succeed).
// - Perform: TerminateSession of this process's session (from XDG_SESSION_ID, else
//   GetSessionByPID of this process), Reboot, Halt, PowerOff, each with interactive = false,
//   so logind never asks for a password and never forces anything.
// - Inhibit: Inhibit(what, who, why, mode); the lock is a duplicate of the returned descriptor.
//
// User-interface thread only (or the thread that owns the connection's use). Each call blocks
// for at most callTimeoutMs. The connection must outlive this object.

#include <QDBusConnection>

#include "platform/power/PowerControl.h"

namespace tw {

class LogindPowerControl final : public PowerControl {
public:
    explicit LogindPowerControl(QDBusConnection bus, int callTimeoutMs = 10000);

    // The system bus, where the real logind lives.
    static QDBusConnection SystemBus();

    PowerResult CheckPrivilege(PowerAction action) override;
    PowerResult Perform(PowerAction action) override;
    PowerResult Inhibit(const std::string& what, const std::string& who, const std::string& why,
                        const std::string& mode, InhibitLock& lock) override;

private:
    // The id of this process's session, or an empty text with `message` set.
    QString SessionId(std::string& message);

    QDBusConnection bus_;
    const int callTimeoutMs_;
};

}  // namespace tw
