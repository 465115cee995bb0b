/*
 * Gives a plain text edit a fixed-width font and works out the outer width that shows a text
 * whole. WidthForLines measures with the font the edit has at that moment, so UseFixedWidthText
 * has to run first if its font is to count.
 */
#include "app/FixedWidthText.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <cmath>

namespace tw {

void UseFixedWidthText(QPlainTextEdit& edit) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A font sized in pixels reports a point size of -1; the system font then keeps its own size.
    if (edit.font().pointSizeF() > 0) fixed.setPointSizeF(edit.font().pointSizeF());
    edit.setFont(fixed);
    edit.setTabStopDistance(kTabColumns * QFontMetricsF(fixed).horizontalAdvance(QLatin1Char(' ')));
}

int WidestLineColumns(const QString& text) {
    int widest = 0;
    int column = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            column = 0;
        } else if (c == QLatin1Char('\t')) {
            // From column 3 a tab goes to (3 / 8 + 1) * 8 = 8, and from column 8 to 16.
            column = (column / kTabColumns + 1) * kTabColumns;
        } else {
            ++column;
        }
        if (column > widest) widest = column;
    }
    return widest;
}

int WidthForLines(const QPlainTextEdit& edit, const QString& text) {
    const QFontMetricsF metrics(edit.font());
    const double characters = WidestLineColumns(text) * metrics.horizontalAdvance(QLatin1Char(' '));
    // The document's margin on both sides, the frame, the scroll bar, and a cursor's width.
    const double margins = 2 * edit.document()->documentMargin() + 2 * edit.frameWidth() + 2;
    const int scrollBar = edit.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &edit);
    return static_cast<int>(std::ceil(characters + margins)) + scrollBar;
}

}  // namespace tw
