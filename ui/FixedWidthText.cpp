#include "ui/FixedWidthText.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace tw {
namespace {

constexpr int kTabColumns = 8;

// The line's length in character cells once its tabs are expanded.
int Columns(const QString& line) {
    int columns = 0;
    for (const QChar c : line)
        columns = c == QLatin1Char('\t') ? (columns / kTabColumns + 1) * kTabColumns : columns + 1;
    return columns;
}

}  // namespace

void UseFixedWidthText(QPlainTextEdit& edit) {
    edit.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The exact (fractional) advance: a rounded one puts tab stops off the space columns.
    edit.setTabStopDistance(kTabColumns * QFontMetricsF(edit.font()).horizontalAdvance(' '));
}

int FixedWidthTextWidth(const QPlainTextEdit& edit, const QString& text) {
    int columns = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        columns = std::max(columns, Columns(line));
    const QFontMetricsF metrics(edit.font());
    const int margin = static_cast<int>(edit.document()->documentMargin());
    const int scrollBar = edit.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &edit);
    // One cell spare: the cursor's place at the end of the longest line.
    return static_cast<int>(std::ceil((columns + 1) * metrics.horizontalAdvance(' '))) +
           2 * margin + 2 * edit.frameWidth() + scrollBar;
}

}  // namespace tw
