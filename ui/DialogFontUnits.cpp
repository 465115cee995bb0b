/*
 * Measures a Qt font to get dialog units and uses them to turn template positions and sizes into
 * pixels.
 */
#include "ui/DialogFontUnits.h"

#include <QFontMetrics>

namespace tw {

DialogUnits DialogUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Halves the width of a letter pair with rounding: 390 pixels give 390 / 26 = 15, then (15 +
    // 1) / 2 = 8 for an average of 7.5.
    return DialogUnits((letters / 26 + 1) / 2, metrics.height());
}

QRect ControlRect(const DialogUnits& units, const ControlTemplate& control) {
    const PixelRect r = units.ToPixels(control.x, control.y, control.cx, control.cy);
    return {r.x, r.y, r.width, r.height};
}

QSize DialogSize(const DialogUnits& units, const DialogTemplate& dialog) {
    return {units.ToPixelsX(dialog.cx), units.ToPixelsY(dialog.cy)};
}

}  // namespace tw
