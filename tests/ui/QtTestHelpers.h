#pragma once
// Small helpers for the widget tests: synthetic input delivered straight to a widget, and
// waiting for posted events with a generous deadline.

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "tests/support/Wait.h"

namespace tw::test {

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pos,
                      Qt::MouseButton button = Qt::NoButton,
                      Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void Move(QWidget* w, QPoint pos) { SendMouse(w, QEvent::MouseMove, pos); }

inline void Press(QWidget* w, QPoint pos = {2, 2}) {
    SendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}

inline void Release(QWidget* w, QPoint pos = {2, 2}) {
    SendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

inline void DoubleClick(QWidget* w, QPoint pos = {2, 2}) {
    SendMouse(w, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
}

inline void Key(QWidget* w, QEvent::Type type, int key) {
    QKeyEvent e(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(w, &e);
}

// Handles events as they arrive until the condition holds or 10 seconds (scaled) have passed. The
// timer only makes sure the wait wakes up to look at the deadline.
inline bool ProcessUntil(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(test::ScaledDeadline(std::chrono::milliseconds(10000)).count());
    QTimer wake;
    wake.start(100);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

inline void ProcessPosted() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

}  // namespace tw::test
