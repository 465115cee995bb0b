// What a windowless run leaves out of its log of Qt's messages, and what it keeps.

#include <gtest/gtest.h>

#include "app/QuietQtMessages.h"

namespace {

// Runs a table of message types and texts through IsQuietQtMessage, where debug and info rows are
// quiet with arbitrary text but warnings only with particular ones.
TEST(QuietQtMessages, QtsSessionNoticesAndChatterGoWarningsAboutAnythingElseStay) {
    struct Row {
        QtMsgType type;
        const char* text;
        bool quiet;
    };
    // The type counts as well as the text: the XDG_RUNTIME_DIR notice is quiet as a warning but
    // kept as a critical message. The fatal row likewise begins like a quiet warning and must
    // stay.
    const Row rows[] = {
        {QtWarningMsg, "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-x'",
         true},
        {QtWarningMsg, "QStandardPaths: wrong permissions on runtime directory /run/user/0", true},
        {QtWarningMsg, "This plugin does not support propagateSizeHints()", true},
        {QtDebugMsg, "anything at all", true},
        {QtInfoMsg, "anything at all", true},
        {QtWarningMsg, "QFile::open: No such file or directory", false},
        {QtWarningMsg, "QSocketNotifier: Invalid socket specified", false},
        {QtCriticalMsg, "QStandardPaths: XDG_RUNTIME_DIR not set", false},
        {QtFatalMsg, "This plugin does not support anything", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(tw::IsQuietQtMessage(row.type, QString::fromLatin1(row.text)), row.quiet)
            << row.type << " " << row.text;
}

}  // namespace
