#include "tests/support/logind/CloseConnection.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "tests/support/Wait.h"

namespace tw::test {
namespace {

// Set on QtDBus's thread when the connection's object is deleted.
struct Deletion {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
};

}  // namespace

bool CloseConnection(const QString& name) {
    const auto deletion = std::make_shared<Deletion>();
    bool watched = false;
    {
        const QDBusConnection connection(name);
        // The bus interface is a child of the connection's object, so it goes with it.
        if (QDBusConnectionInterface* bus = connection.interface()) {
            QObject::connect(bus, &QObject::destroyed, [deletion] {
                std::lock_guard lock(deletion->mutex);
                deletion->done = true;
                deletion->changed.notify_all();
            });
            watched = true;
        }
    }  // this copy goes before the disconnect, which then releases the last one
    QDBusConnection::disconnectFromBus(name);
    if (!watched) return true;
    std::unique_lock lock(deletion->mutex);
    return WaitUntil(
        lock, deletion->changed, [&] { return deletion->done; },
        "the D-Bus connection \"" + name.toStdString() +
            "\" to be deleted after its disconnect (is a copy of it kept?)");
}

}  // namespace tw::test
