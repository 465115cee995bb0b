// The program's icons: a cassette with two reels (128, and 149 in the notification area),
// and the same cassette with a red recording dot (150, the second phase of the flashing).
// Drawn for every common size so that no size is scaled from another.

#include <QPainter>

#include "resources/PictureIds.h"
#include "resources/pictures/PictureParts.h"

namespace tw::picture {
namespace {

QPixmap Cassette(int size, bool recording) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double s = size / 16.0;
    // Body.
    p.setPen(QPen(QColor(20, 20, 30), std::max(1.0, 0.8 * s)));
    p.setBrush(QColor(60, 64, 80));
    p.drawRoundedRect(QRectF(0.5 * s, 2.5 * s, 15 * s, 11 * s), 1.5 * s, 1.5 * s);
    // Label.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 170, 255));
    p.drawRect(QRectF(2 * s, 4 * s, 12 * s, 5.5 * s));
    // Reels.
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(5.25 * s, 6.75 * s), 1.9 * s, 1.9 * s);
    p.drawEllipse(QPointF(10.75 * s, 6.75 * s), 1.9 * s, 1.9 * s);
    p.setBrush(QColor(60, 64, 80));
    p.drawEllipse(QPointF(5.25 * s, 6.75 * s), 0.8 * s, 0.8 * s);
    p.drawEllipse(QPointF(10.75 * s, 6.75 * s), 0.8 * s, 0.8 * s);
    // Tape window at the bottom edge.
    p.setBrush(QColor(30, 30, 40));
    p.drawRect(QRectF(4.5 * s, 11 * s, 7 * s, 1.5 * s));
    if (recording) {
        p.setPen(QPen(Qt::white, std::max(1.0, 0.6 * s)));
        p.setBrush(QColor(230, 20, 20));
        p.drawEllipse(QPointF(11.5 * s, 11.5 * s), 4 * s, 4 * s);
    }
    return QPixmap::fromImage(image);
}

}  // namespace

QIcon IconPicture(int resourceId) {
    if (resourceId != kAppIcon && resourceId != kTrayIcon && resourceId != kTrayIconRecording) {
        return {};
    }
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        icon.addPixmap(Cassette(size, resourceId == kTrayIconRecording));
    }
    return icon;
}

}  // namespace tw::picture
