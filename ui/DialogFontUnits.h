#pragma once
// Dialog units of a Qt font and the pixel rectangle of a template's control.
// The average character width is that of the 52 Latin letters (rounded), the character
// height the font's line height. User-interface thread only (font metrics).

#include <QFont>
#include <QRect>

#include "resources/DialogTemplate.h"
#include "resources/DialogUnits.h"

namespace tw {

DialogUnits DialogUnitsOf(const QFont& font);

QRect ControlRect(const DialogUnits& units, const ControlTemplate& control);

// The client size of a dialog template in pixels.
QSize DialogSize(const DialogUnits& units, const DialogTemplate& dialog);

}  // namespace tw
