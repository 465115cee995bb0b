#pragma once
// Plain texts laid out in columns (the usage text, the Help text): shown in the desktop's
// fixed-width font with a tab stop every 8 characters, so lines that indent with tabs and
// lines that indent with spaces line up as they do in a terminal.
// User-interface thread only.

#include <QString>

class QPlainTextEdit;

namespace tw {

// Gives the edit the fixed-width font and 8-character tab stops.
void UseFixedWidthText(QPlainTextEdit& edit);

// The width in pixels the edit's viewport needs to show the longest line of `text` (tabs
// expanded to the next multiple of 8 characters) without scrolling sideways, plus the edit's
// frame, its document margins and a vertical scroll bar.
int FixedWidthTextWidth(const QPlainTextEdit& edit, const QString& text);

}  // namespace tw
