#pragma once
// A private D-Bus daemon for tests: its own configuration in a temporary folder, its own
// socket, never the user's session bus nor the system bus. Stopped on destruction.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace tw::test {

class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts dbus-daemon; false with `error` set when it cannot be started.
    bool Start(std::string& error);
    const QString& Address() const { return address_; }
    // Ends the daemon and waits for it (also on destruction). Idempotent.
    void Stop();

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

}  // namespace tw::test
