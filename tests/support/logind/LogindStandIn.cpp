/*
 * Serves a fake login manager over D-Bus and keeps what callers sent for a test to inspect. Start
 * moves the manager and its session object to a worker thread before exporting them, so incoming
 * calls run as slots there while the test thread changes answers and reads results. The mutex
 * guards what both threads touch: the call list, the answer, the refusal flag and the pipe write
 * ends. Each slot records its call first and then answers, and Stop takes the objects off the bus
 * before it ends the thread.
 */
#include "tests/support/logind/LogindStandIn.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusMessage>

#include "tests/support/logind/CloseConnection.h"

namespace tw::test {
namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
}

bool LogindStandIn::Start(const QString& address) {
    thread_ = std::make_unique<QThread>();
    thread_->start();
    // The move comes before registerObject because Qt delivers a call on the thread its object
    // lives in; left on the test thread, a blocking call made there would wait for an answer that
    // thread cannot give.
    moveToThread(thread_.get());
    session_ = std::make_unique<StandInSession>(QString::fromLatin1(kSessionId));
    session_->moveToThread(thread_.get());

    connectionName_ = QStringLiteral("logind-stand-in");
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName_);
    if (!bus.isConnected()) return false;
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/login1"), this,
                            QDBusConnection::ExportAllSlots))
        return false;
    if (!bus.registerObject(QString::fromLatin1(kSessionPath), session_.get(),
                            QDBusConnection::ExportAllProperties))
        return false;
    return bus.registerService(kService);
}

LogindStandIn::~LogindStandIn() { Stop(); }

void LogindStandIn::Stop() {
    if (!connectionName_.isEmpty()) {
        // The objects leave the connection here, on this thread, and the connection is gone
        // before they are deleted: QtDBus's own thread never reaches them afterwards.
        {
            // The braces matter: this local copy must be destroyed before CloseConnection, which
            // waits for the connection to be deleted.
            QDBusConnection bus(connectionName_);
            bus.unregisterObject(QString::fromLatin1(kSessionPath));
            bus.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        }
        CloseConnection(connectionName_);
        connectionName_.clear();
    }
    if (thread_) {
        thread_->quit();
        thread_->wait();
        thread_.reset();
    }
    std::lock_guard lock(mutex_);
    for (int fd : inhibitWriteEnds_) ::close(fd);
    inhibitWriteEnds_.clear();
}

// Drops or reclaims only the service name; the connection and its objects stay, so the service can
// vanish and return within a test.
void LogindStandIn::SetServiceRegistered(bool registered) {
    QDBusConnection bus(connectionName_);
    if (registered)
        bus.registerService(kService);
    else
        bus.unregisterService(kService);
}

void LogindStandIn::SetAnswer(const QString& word) {
    std::lock_guard lock(mutex_);
    answer_ = word;
}

void LogindStandIn::SetRefuseActions(bool refuse) {
    std::lock_guard lock(mutex_);
    refuseActions_ = refuse;
}

void LogindStandIn::Clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    for (int fd : inhibitWriteEnds_) ::close(fd);
    inhibitWriteEnds_.clear();
}

std::vector<LogindStandIn::Call> LogindStandIn::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// Ownership stays here: Clear and Stop close this descriptor, so callers may poll it but must not
// close it or keep it beyond those calls.
int LogindStandIn::InhibitWriteEnd() const {
    std::lock_guard lock(mutex_);
    return inhibitWriteEnds_.empty() ? -1 : inhibitWriteEnds_.back();
}

std::vector<int> LogindStandIn::InhibitWriteEnds() const {
    std::lock_guard lock(mutex_);
    return inhibitWriteEnds_;
}

// Works only inside a slot invoked over D-Bus, since message() is the call being handled; the
// interactive flag comes from its header, not from the method's own argument.
void LogindStandIn::Record(const QString& method, const QVariantList& arguments) {
    std::lock_guard lock(mutex_);
    calls_.push_back({method, arguments, message().isInteractiveAuthorizationAllowed()});
}

bool LogindStandIn::RefuseAction() {
    bool refuse;
    {
        std::lock_guard lock(mutex_);
        refuse = refuseActions_;
    }
    if (refuse)
        sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                       QStringLiteral("Interactive authentication required."));
    return refuse;
}

// Record locks and releases the mutex itself before the body locks it again; a std::mutex is not
// recursive, so calling Record under the lock would deadlock.
#define TW_ANSWER(method)                    \
    QString LogindStandIn::method() {        \
        Record(QStringLiteral(#method), {}); \
        std::lock_guard lock(mutex_);        \
        return answer_;                      \
    }
TW_ANSWER(CanReboot)
TW_ANSWER(CanHalt)
TW_ANSWER(CanPowerOff)
#undef TW_ANSWER

void LogindStandIn::Reboot(bool interactive) {
    Record(QStringLiteral("Reboot"), {interactive});
    RefuseAction();
}

void LogindStandIn::Halt(bool interactive) {
    Record(QStringLiteral("Halt"), {interactive});
    RefuseAction();
}

void LogindStandIn::PowerOff(bool interactive) {
    Record(QStringLiteral("PowerOff"), {interactive});
    RefuseAction();
}

void LogindStandIn::TerminateSession(const QString& sessionId) {
    Record(QStringLiteral("TerminateSession"), {sessionId});
    RefuseAction();
}

QDBusObjectPath LogindStandIn::GetSessionByPID(uint pid) {
    Record(QStringLiteral("GetSessionByPID"), {pid});
    return QDBusObjectPath(QString::fromLatin1(kSessionPath));
}

QDBusUnixFileDescriptor LogindStandIn::Inhibit(const QString& what, const QString& who,
                                               const QString& why, const QString& mode) {
    Record(QStringLiteral("Inhibit"), {what, who, why, mode});
    int fds[2];
    // Close-on-exec keeps both ends out of programs the test starts; an inherited read end would
    // keep the lock looking held.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("pipe"));
        return {};
    }
    {
        std::lock_guard lock(mutex_);
        inhibitWriteEnds_.push_back(fds[1]);
    }
    QDBusUnixFileDescriptor readEnd(fds[0]);  // keeps a duplicate
    ::close(fds[0]);
    return readEnd;
}

}  // namespace tw::test
