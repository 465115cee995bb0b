/*
 * Turns each power request into blocking calls on logind and folds the replies into a PowerResult.
 * The request methods test the connection before calling, build the message with ManagerCall and
 * word most failures with Describe. Log off takes a detour through SessionId, which may make two
 * calls of its own. Since the timeout applies to each call separately, a log off can wait three
 * times callTimeoutMs, 30 seconds with the default.
 */
#include "platform/power/LogindPowerControl.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

namespace tw {
namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");

// The type inside each QVariant decides the D-Bus signature that is sent, so callers must pass
// exactly what logind declares: a bool, a uint or a QString, not merely something convertible.
QDBusMessage ManagerCall(const QString& method, const QList<QVariant>& args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kManagerPath, kManager, method);
    call.setArguments(args);
    // Never let logind put up a password dialog on our behalf.
    call.setInteractiveAuthorizationAllowed(false);
    return call;
}

// "logind Reboot: <name>: <message>" for an error reply.
std::string Describe(const QString& method, const QDBusMessage& reply) {
    std::string text = "logind " + method.toStdString() + ": ";
    // Callers also come here with a normal reply whose arguments had the wrong count or type. Such
    // a reply has no error name to quote, so a fixed text takes its place.
    if (reply.type() != QDBusMessage::ErrorMessage) return text + "unexpected reply";
    text += reply.errorName().toStdString();
    if (!reply.errorMessage().isEmpty()) text += " (" + reply.errorMessage().toStdString() + ")";
    return text;
}

}  // namespace

LogindPowerControl::LogindPowerControl(QDBusConnection bus, int callTimeoutMs)
    : bus_(std::move(bus)), callTimeoutMs_(callTimeoutMs) {}

QDBusConnection LogindPowerControl::SystemBus() { return QDBusConnection::systemBus(); }

PowerResult LogindPowerControl::CheckPrivilege(PowerAction action) {
    QString method;
    switch (action) {
        // Returns before the connection test, so log off is allowed even without a bus.
        case PowerAction::LogOff:
            return {};
        case PowerAction::Reboot:
            method = QStringLiteral("CanReboot");
            break;
        case PowerAction::Halt:
            method = QStringLiteral("CanHalt");
            break;
        case PowerAction::PowerOff:
            method = QStringLiteral("CanPowerOff");
            break;
    }
    if (!bus_.isConnected())
        return {-1, "logind " + method.toStdString() + ": no D-Bus connection"};
    const QDBusMessage reply = bus_.call(ManagerCall(method), QDBus::Block, callTimeoutMs_);
    // The order matters: at(0) may be read only once the size is known to be 1.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        reply.arguments().at(0).userType() != QMetaType::QString)
        return {-1, Describe(method, reply)};
    const QString answer = reply.arguments().at(0).toString();
    // The match is exact. For Reboot, an answer of "challenge" gives -2 with the message: logind
    // CanReboot answered "challenge".
    if (answer == QLatin1String("yes")) return {};
    return {-2, "logind " + method.toStdString() + " answered \"" + answer.toStdString() + "\""};
}

QString LogindPowerControl::SessionId(std::string& message) {
    QString fromEnvironment = qEnvironmentVariable("XDG_SESSION_ID");
    // With the variable set, neither call below is made and `message` stays as it was.
    if (!fromEnvironment.isEmpty()) return fromEnvironment;

    const QString getSession = QStringLiteral("GetSessionByPID");
    const QDBusMessage reply =
        bus_.call(ManagerCall(getSession, {QVariant::fromValue(static_cast<uint>(::getpid()))}),
                  QDBus::Block, callTimeoutMs_);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        message = Describe(getSession, reply);
        return {};
    }
    // The cast yields an empty path when the argument has another type, so the next test covers
    // that case too.
    const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().at(0)).path();
    if (path.isEmpty()) {
        message = "logind GetSessionByPID: no session path in the reply";
        return {};
    }

    // TerminateSession wants the id text, not the object path, so the id is read as a property of
    // the session object. ManagerCall is tied to the manager's path, hence the message is built by
    // hand and must switch off interactive authorization itself.
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({kSession, QStringLiteral("Id")});
    get.setInteractiveAuthorizationAllowed(false);
    const QDBusMessage idReply = bus_.call(get, QDBus::Block, callTimeoutMs_);
    QString id;
    if (idReply.type() == QDBusMessage::ReplyMessage && idReply.arguments().size() == 1)
        id = qvariant_cast<QDBusVariant>(idReply.arguments().at(0)).variant().toString();
    // An empty id stands for an error reply, a wrong argument count and an empty property alike;
    // Describe tells the first from the others.
    if (id.isEmpty()) message = Describe(QStringLiteral("Session.Id"), idReply);
    return id;
}

PowerResult LogindPowerControl::Perform(PowerAction action) {
    if (!bus_.isConnected()) return {-1, "logind: no D-Bus connection"};
    QString method;
    QList<QVariant> args;
    switch (action) {
        // The braces are needed: without them the later case labels would jump past the
        // initialization of `message` and `id`.
        case PowerAction::LogOff: {
            std::string message;
            const QString id = SessionId(message);
            if (id.isEmpty()) return {-1, message};
            method = QStringLiteral("TerminateSession");
            args = {id};
            break;
        }
        case PowerAction::Reboot:
            method = QStringLiteral("Reboot");
            args = {false};
            break;
        case PowerAction::Halt:
            method = QStringLiteral("Halt");
            args = {false};
            break;
        case PowerAction::PowerOff:
            method = QStringLiteral("PowerOff");
            args = {false};
            break;
    }
    const QDBusMessage reply = bus_.call(ManagerCall(method, args), QDBus::Block, callTimeoutMs_);
    // Only the reply type counts, as these methods return no value. Success means that logind took
    // the request, not that the action has finished.
    if (reply.type() != QDBusMessage::ReplyMessage) return {-1, Describe(method, reply)};
    return {};
}

PowerResult LogindPowerControl::Inhibit(const std::string& what, const std::string& who,
                                        const std::string& why, const std::string& mode,
                                        InhibitLock& lock) {
    // Released before anything can fail, so every error return leaves `lock` empty. A lock the
    // caller held before therefore ends even when the new request fails.
    lock.Release();
    const QString method = QStringLiteral("Inhibit");
    if (!bus_.isConnected()) return {-1, "logind Inhibit: no D-Bus connection"};
    const QDBusMessage reply =
        bus_.call(ManagerCall(method, {QString::fromStdString(what), QString::fromStdString(who),
                                       QString::fromStdString(why), QString::fromStdString(mode)}),
                  QDBus::Block, callTimeoutMs_);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return {-1, Describe(method, reply)};
    // An argument of another type casts to an invalid descriptor, which the next line rejects. The
    // duplicate made below is close-on-exec, so a program started from this process cannot keep
    // the lock alive.
    const auto descriptor = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().at(0));
    if (!descriptor.isValid()) return {-1, "logind Inhibit: no file descriptor in the reply"};
    // The descriptor object closes its own copy; the lock keeps a duplicate.
    const int fd = ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return {-1, "logind Inhibit: the descriptor could not be kept"};
    lock.Reset(fd);
    return {};
}

}  // namespace tw
