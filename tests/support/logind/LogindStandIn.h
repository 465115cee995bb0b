#pragma once
// A stand-in for systemd-logind's manager on a private bus: answers the permission queries
// with a chosen word, records every call with its arguments and whether it allowed
// interactive authorisation, and serves one session object with an Id property.
// Runs on its own thread, so the code under test can make blocking calls from the test thread.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QThread>
#include <QVariantList>
#include <memory>
#include <mutex>
#include <vector>

namespace tw::test {

class StandInSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(QString Id READ Id)

public:
    explicit StandInSession(QString id) : id_(std::move(id)) {}
    QString Id() const { return id_; }

private:
    const QString id_;
};

class LogindStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    struct Call {
        QString method;
        QVariantList arguments;
        bool interactiveAllowed = true;
    };

    static constexpr const char* kSessionPath = "/org/freedesktop/login1/session/_37";
    static constexpr const char* kSessionId = "7";

    // Registers the service on its own connection to `address`; false when that fails.
    bool Start(const QString& address);
    ~LogindStandIn() override;
    // Takes the objects off the bus, closes the connection (waiting until QtDBus has deleted
    // it), ends the thread and closes the write ends of the locks handed out. Idempotent.
    void Stop();

    void SetAnswer(const QString& word);  // what CanReboot/CanHalt/CanPowerOff answer
    void SetRefuseActions(bool refuse);   // actions answer with an error
    void SetServiceRegistered(bool registered);
    // Forgets the calls and closes the write ends of the locks handed out.
    void Clear();
    std::vector<Call> Calls() const;
    // The write end of the pipe whose read end the last Inhibit handed out (-1 before).
    // A lock is held while its write end has a reader: poll() reports POLLERR once every
    // copy of the read end is closed.
    int InhibitWriteEnd() const;
    // Those of every Inhibit since the last Clear(), oldest first.
    std::vector<int> InhibitWriteEnds() const;

public Q_SLOTS:
    QString CanReboot();
    QString CanHalt();
    QString CanPowerOff();
    void Reboot(bool interactive);
    void Halt(bool interactive);
    void PowerOff(bool interactive);
    void TerminateSession(const QString& sessionId);
    QDBusObjectPath GetSessionByPID(uint pid);
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode);

private:
    void Record(const QString& method, const QVariantList& arguments);
    bool RefuseAction();

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    QString answer_ = QStringLiteral("yes");
    bool refuseActions_ = false;
    std::vector<int> inhibitWriteEnds_;

    // test thread only
    QString connectionName_;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<StandInSession> session_;
};

}  // namespace tw::test
