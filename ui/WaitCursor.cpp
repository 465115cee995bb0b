/*
 * Pairs each push on Qt's stack of override cursors with one pop, using shown_ as the guard, so
 * repeated calls cannot unbalance it.
 */
#include "ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace tw {

WaitCursor::~WaitCursor() { Restore(); }

void WaitCursor::Show() {
    if (shown_) return;
    shown_ = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void WaitCursor::Restore() {
    if (!shown_) return;
    shown_ = false;
    QGuiApplication::restoreOverrideCursor();
}

void WaitCursor::Set(bool shown) {
    if (shown)
        Show();
    else
        Restore();
}

}  // namespace tw
