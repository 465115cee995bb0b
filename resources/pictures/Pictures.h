#pragma once
// The program's pictures by resource number (resources/PictureIds.h).
//
// Bitmaps are drawn for a palette: the faces, highlights and shadows of button pictures take
// the palette's button colours (as mapped bitmaps follow the system's button colours), so a
// control reloads its pictures when its palette changes. The indicator images have a
// transparent background. The oscilloscope's logo and colour maps are fixed colours.
// Icons hold every size from 16 to 64 pixels.
// User-interface thread only (QPainter on QImage; the icons need a QGuiApplication).

#include <QIcon>
#include <QImage>
#include <QPalette>

namespace tw::picture {

// The bitmap with this number drawn for the palette, or a null image for an unknown number.
// Pictures are drawn at `ratio` device pixels per pixel (the screen's device pixel ratio), so
// their round shapes, slants and letters stay sharp on a scaled screen; the image carries the
// ratio, so its device-independent size is the same at every ratio.
QImage LoadBitmap(int resourceId, const QPalette& palette, qreal ratio = 1.0);
// The same with the application's palette.
QImage LoadBitmap(int resourceId);

// The icon with this number, or a null icon for an unknown number.
QIcon LoadIcon(int resourceId);

}  // namespace tw::picture
