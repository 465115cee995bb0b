#pragma once
// A private bus with the logind stand-in on it and a client connection for the code under
// test, shared by every case of a test binary (set up once, cleared before each case).
// Needs a QCoreApplication.

#include <QDBusConnection>
#include <memory>
#include <string>

#include "tests/support/logind/LogindStandIn.h"
#include "tests/support/logind/PrivateBus.h"

namespace tw::test {

class LogindTestBus {
public:
    // The shared instance, started on first use; null with `error` set when it cannot start.
    static LogindTestBus* Get(std::string& error);

    LogindStandIn& StandIn() { return standIn_; }
    // The private bus's address, for a program started as a child (DBUS_SYSTEM_BUS_ADDRESS).
    const QString& Address() const { return bus_.Address(); }
    QDBusConnection Client() const { return QDBusConnection(QStringLiteral("logind-client")); }

    // Before each case: the answer "yes", actions accepted, no calls recorded.
    void Reset();

private:
    bool Start(std::string& error);

    PrivateBus bus_;
    LogindStandIn standIn_;
};

}  // namespace tw::test
