#pragma once
// Turns the signals that ask a program to end (SIGTERM from `systemctl stop` or `kill`,
// SIGINT from Ctrl+C, SIGHUP when the terminal goes) into a Qt signal on the user-interface
// thread, one Received() per signal that arrived, so the main window can run its Exit
// sequence (stop the recording, close the file with its header and INFO list, save the
// settings, end) instead of the process dying with a half-written file.
//
// How: the handler does nothing but write() the signal's number as one byte into a
// non-blocking pipe (async-signal-safe; errno is kept); a QSocketNotifier on the read end
// wakes the event loop, which reads the bytes and emits Received(number) for each, in the
// order they came. The handler may run on any thread (the workers' too): it touches nothing
// but the pipe. Handlers are installed with SA_RESTART, so a worker's system call that a
// signal interrupts goes on. More than 64 KiB of signals between two turns of the event loop
// would fill the pipe: the surplus is dropped, never waited for.
//
// Delivery needs a running event loop (a modal one counts); signals that arrive before that
// wait in the pipe. At most one object per process (the handler has one pipe); a second one
// is not installed (Installed() false). Destruction puts the earlier dispositions back and
// drops signals not yet delivered; the pipe itself stays open for the process's life, so a
// handler that is still running elsewhere never writes into a closed descriptor.
//
// Construct, destroy and connect on the user-interface thread.

#include <QObject>
#include <array>
#include <memory>
#include <string>

class QSocketNotifier;

namespace tw {

class ExitSignals : public QObject {
    Q_OBJECT
public:
    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override;

    // The signals handled: SIGTERM, SIGINT, SIGHUP.
    static const std::array<int, 3>& Numbers();

    // false when the handlers could not be installed; Error() says why.
    bool Installed() const { return installed_; }
    const std::string& Error() const { return error_; }

Q_SIGNALS:
    // One per signal received, on this object's thread.
    void Received(int signalNumber);

private:
    void Drain();
    void Uninstall();

    bool installed_ = false;
    std::string error_;
    std::unique_ptr<QSocketNotifier> notifier_;  // on the process's signal pipe
    struct Previous;
    std::unique_ptr<Previous> previous_;  // the dispositions before ours
};

}  // namespace tw
