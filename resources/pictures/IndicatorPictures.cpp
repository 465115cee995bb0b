// The CPU indicator: five bars of rising height on a transparent background. Entry 0 (not
// recording) shows all five as outlines; level n fills the first n bars, from green for a
// light load to red for a conversion that barely keeps up.

#include <QPainter>

#include "resources/PictureIds.h"
#include "resources/pictures/PictureParts.h"

namespace tw::picture {
namespace {

int LevelOf(int resourceId) {
    for (int i = 0; i < 6; ++i) {
        if (kCpuIndicator[i] == resourceId) {
            return i;
        }
    }
    return -1;
}

const QColor kBarColours[5] = {QColor(30, 170, 30), QColor(30, 170, 30), QColor(220, 190, 0),
                               QColor(240, 120, 0), QColor(220, 20, 20)};

}  // namespace

QImage IndicatorPicture(int resourceId, const QPalette& palette, qreal ratio) {
    const int level = LevelOf(resourceId);
    if (level < 0) {
        return {};
    }
    QImage image = PictureImage(QSize(14, 11), ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QColor outline = palette.color(QPalette::Dark);
    for (int bar = 0; bar < 5; ++bar) {
        const int height = 3 + 2 * bar;
        const QRect r(bar * 3, 11 - height, 2, height);
        if (bar < level) {
            p.fillRect(r, kBarColours[level - 1]);
        } else {
            p.fillRect(r, outline);
        }
    }
    return image;
}

}  // namespace tw::picture
