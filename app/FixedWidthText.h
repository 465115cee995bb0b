#pragma once
// The text of the usage and Help windows: a fixed-width font with tab stops every eight
// characters, so the usage's columns line up as they were typed, and the width a text edit
// needs to show given lines whole.

#include <QString>

class QPlainTextEdit;

namespace tw {

inline constexpr int kTabColumns = 8;

// Sets the system's fixed-width font (at the edit's own point size) and the tab stops.
void UseFixedWidthText(QPlainTextEdit& edit);

// The columns of the longest line of `text`, tabs advancing to the next multiple of eight.
int WidestLineColumns(const QString& text);

// The outer width `edit` needs (frame, margins, vertical scroll bar included) to show every
// line of `text` without wrapping or sideways scrolling, in the edit's current font.
int WidthForLines(const QPlainTextEdit& edit, const QString& text);

}  // namespace tw
