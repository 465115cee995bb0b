#pragma once
// For runs without a window (cron, systemd timers): Qt's own chatter on standard error is
// left out, so the log holds what the program says about its recording. Debug and info
// messages go, and so do Qt's notices about the desktop session that a windowless run does
// not have (no XDG_RUNTIME_DIR under cron, window hints the offscreen platform ignores).
// Qt's warnings and errors about anything else still reach standard error as Qt writes them.
//
// Main thread, before the QApplication is made; stays for the process's life.

#include <QString>
#include <QtGlobal>

namespace tw {

// Whether a message of Qt's with this type and text is left out of a windowless run's log.
bool IsQuietQtMessage(QtMsgType type, const QString& text);

void InstallQuietQtMessages();

}  // namespace tw
