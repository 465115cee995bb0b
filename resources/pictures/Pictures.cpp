/*
 * Tries the button, indicator and scope painters in turn and returns the first image that is not
 * null. A number none of them knows therefore comes back as a null image.
 */
#include "resources/pictures/Pictures.h"

#include <QGuiApplication>

#include "resources/pictures/PictureParts.h"

namespace tw::picture {

QImage LoadBitmap(int resourceId, const QPalette& palette, qreal ratio) {
    QImage image = ButtonPicture(resourceId, palette, ratio);
    if (image.isNull()) {
        image = IndicatorPicture(resourceId, palette, ratio);
    }
    if (image.isNull()) {
        image = ScopePicture(resourceId, ratio);
    }
    return image;
}

QImage LoadBitmap(int resourceId) { return LoadBitmap(resourceId, QGuiApplication::palette()); }

QIcon LoadIcon(int resourceId) { return IconPicture(resourceId); }

}  // namespace tw::picture
