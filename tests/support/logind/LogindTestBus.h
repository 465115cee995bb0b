#pragma once
// A private bus with the logind stand-in on it and a client connection for the code under
// test, shared by every case of a test binary (set up on first use, cleared before each case).
// Its lifetime is GoogleTest's: it is stopped in the global tear-down, after the last case and
// before the application it needs goes, never by the destructors that run at exit.

#include <QDBusConnection>
#include <memory>
#include <string>

#include "tests/support/logind/LogindStandIn.h"
#include "tests/support/logind/PrivateBus.h"

namespace tw::test {

class LogindTestBus {
public:
    // The binary's instance, started on first use; null with `error` set when it cannot start.
    // Makes a QCoreApplication when there is none yet, and deletes it after the bus.
    static LogindTestBus* Get(std::string& error);

    LogindTestBus() = default;
    ~LogindTestBus();
    LogindTestBus(const LogindTestBus&) = delete;
    LogindTestBus& operator=(const LogindTestBus&) = delete;

    LogindStandIn& StandIn() { return standIn_; }
    // The private bus's address, for a program started as a child (DBUS_SYSTEM_BUS_ADDRESS).
    const QString& Address() const { return bus_.Address(); }
    QDBusConnection Client() const;

    // Before each case: the answer "yes", actions accepted, no calls recorded.
    void Reset();

    bool Start(std::string& error);
    // In this order: the client connection, the stand-in (its connection and thread), the bus
    // daemon. Every copy of Client() must be gone. Idempotent.
    void Stop();

private:
    PrivateBus bus_;
    LogindStandIn standIn_;
};

}  // namespace tw::test
