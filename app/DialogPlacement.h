#pragma once
// Places the controls of the shell's small windows, whose layouts are given in dialog units
// of the window's font (ui/DialogFontUnits.h). User-interface thread only.

#include <QSize>
#include <QWidget>

#include "resources/DialogUnits.h"

namespace tw {

inline void PlaceControl(QWidget& control, const DialogUnits& units, int x, int y, int cx, int cy) {
    const PixelRect r = units.ToPixels(x, y, cx, cy);
    control.setGeometry(r.x, r.y, r.width, r.height);
}

inline QSize DialogPixelSize(const DialogUnits& units, int cx, int cy) {
    return {units.ToPixelsX(cx), units.ToPixelsY(cy)};
}

}  // namespace tw
