#pragma once
// For a test binary with a QApplication: from now on every WaitUntil handles the Qt events
// that arrive between its checks (timer ticks, posted worker messages, window-system events)
// instead of sleeping, so a window waited for keeps running. The Qt test application does
// this for the binaries that link it; a binary that makes its own application calls it once
// that application exists.

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <thread>

#include "tests/support/Wait.h"

namespace tw::test {

inline void ProcessEventsWhileWaiting() {
    SetWaitStep([](int ms) {
        // Only the application's thread runs its events; a wait elsewhere just sleeps.
        if (QCoreApplication::instance() == nullptr ||
            QThread::currentThread() != QCoreApplication::instance()->thread()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return;
        }
        // Sleeps until an event arrives, and handles it; the timer wakes it after `ms` at the
        // latest, for a condition that changes without an event (another thread's state).
        QTimer wake;
        wake.start(ms);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    });
}

}  // namespace tw::test
