#pragma once
// The families of pictures, each drawn by its own file; Pictures.cpp picks one by number.
// Each returns a null image for a number outside its family. User-interface thread only.

#include <QIcon>
#include <QImage>
#include <QPalette>

namespace tw::picture {

QImage ButtonPicture(int resourceId, const QPalette& palette);
QImage IndicatorPicture(int resourceId, const QPalette& palette);
QImage ScopePicture(int resourceId);
QIcon IconPicture(int resourceId);

}  // namespace tw::picture
