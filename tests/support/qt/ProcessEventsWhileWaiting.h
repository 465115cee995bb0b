#pragma once
// For a test binary with a QApplication: from now on every WaitUntil handles the Qt events
// that arrive between its checks (timer ticks, posted worker messages, window-system events)
// instead of sleeping, so a window waited for keeps running. The Qt test application does
// this for the binaries that link it; a binary that makes its own application calls it once
// that application exists.

#include <QCoreApplication>
#include <QEventLoop>

#include "tests/support/Wait.h"

namespace tw::test {

inline void ProcessEventsWhileWaiting() {
    SetWaitStep([](int ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, ms);
    });
}

}  // namespace tw::test
