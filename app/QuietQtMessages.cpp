/*
 * Puts Filter in front of Qt's message handler: what IsQuietQtMessage picks out is dropped, and
 * the rest goes to the handler kept in gPrevious, or to standard error when there is none.
 */
#include "app/QuietQtMessages.h"

#include <QMessageLogContext>
#include <cstdio>

namespace tw {
namespace {

QtMessageHandler gPrevious = nullptr;

// The beginnings of Qt's notices about a session that a windowless run does not have.
constexpr const char* kSessionNotices[] = {
    "QStandardPaths: XDG_RUNTIME_DIR not set",
    "QStandardPaths: wrong permissions on runtime directory",
    "QStandardPaths: runtime directory",
    "This plugin does not support",
};

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (IsQuietQtMessage(type, text)) return;
    if (gPrevious != nullptr) {
        gPrevious(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
        std::fflush(stderr);
    }
}

}  // namespace

bool IsQuietQtMessage(QtMsgType type, const QString& text) {
    if (type == QtDebugMsg || type == QtInfoMsg) return true;
    // Critical and fatal messages pass whatever their text; only warnings are compared with the
    // notices.
    if (type != QtWarningMsg) return false;
    for (const char* notice : kSessionNotices)
        if (text.startsWith(QLatin1String(notice))) return true;
    return false;
}

void InstallQuietQtMessages() {
    const QtMessageHandler previous = qInstallMessageHandler(Filter);
    // A second call gets Filter itself back; keeping that would make Filter call itself without
    // end.
    if (previous != Filter) gPrevious = previous;
}

}  // namespace tw
