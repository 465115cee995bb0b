#pragma once
// The families of pictures, each drawn by its own file; Pictures.cpp picks one by number.
// Each returns a null image for a number outside its family. User-interface thread only.

#include <QIcon>
#include <QImage>
#include <QPalette>

namespace tw::picture {

// Drawn in pixels of the picture on an image of `ratio` device pixels per pixel.
QImage ButtonPicture(int resourceId, const QPalette& palette, qreal ratio = 1.0);
QImage IndicatorPicture(int resourceId, const QPalette& palette, qreal ratio = 1.0);

// An image of `size` picture pixels at `ratio` device pixels per pixel; a painter on it
// draws in picture pixels.
inline QImage PictureImage(QSize size, qreal ratio, QImage::Format format) {
    QImage image((QSizeF(size) * ratio).toSize(), format);
    image.setDevicePixelRatio(ratio);
    return image;
}
QImage ScopePicture(int resourceId, qreal ratio = 1.0);
QIcon IconPicture(int resourceId);

}  // namespace tw::picture
