#pragma once
// For a test binary with a QApplication: from now on every WaitUntil handles the Qt events
// that arrive between its checks (timer ticks, posted worker messages, window-system events)
// instead of sleeping, so a window waited for keeps running. The Qt test application does
// this for the binaries that link it; a binary that makes its own application calls it once
// that application exists.

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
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
        // Handles what has arrived, for at most `ms`; the condition is looked at again at once,
        // so a change without an event (another thread's state) is seen without delay.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, ms);
    });
}

}  // namespace tw::test
