/*
 * Derives pixel factors from a font's metrics and sets widget geometry through them.
 */
#include "app/DialogUnitScale.h"

#include <QFontMetrics>
#include <QWidget>

namespace tw {

DialogUnitScale::DialogUnitScale(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Average letter width, rounded half up: an advance of 390 gives 15, then 8; never below 1.
    baseX_ = std::max(1, (alphabet / 26 + 1) / 2);
    baseY_ = std::max(1, metrics.height());
}

void DialogUnitScale::Place(QWidget& widget, int x, int y, int width, int height) const {
    widget.setGeometry(Rect(x, y, width, height));
}

}  // namespace tw
