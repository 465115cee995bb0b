// The oscilloscope's pictures, 64 x 32: the logo (a white waveform over grey with the
// program's name in coloured letters) and the two colour maps (cyan along the middle of a
// band, through green to yellow at its edges; mono has one band, stereo two).

#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <cmath>

#include "resources/PictureIds.h"
#include "resources/pictures/PictureParts.h"
#include "resources/pictures/PixelFont.h"

namespace tw::picture {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;

QImage Logo() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(112, 112, 112));
    QPainter p(&image);
    // A wave that swells and fades, around row 10.
    QPolygonF wave;
    for (int x = 2; x < kWidth - 2; ++x) {
        const double t = (x - 2) / double(kWidth - 5);
        const double envelope = std::sin(t * M_PI);
        wave << QPointF(x + 0.5, 10.5 - 8.0 * envelope * std::sin(t * 6.0 * M_PI));
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, 1.2));
    p.drawPolyline(wave);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QString name = "TAPEWISE";
    const QList<QColor> colours = {
        QColor(255, 80, 80),  QColor(255, 165, 40),  QColor(255, 230, 60),  QColor(100, 240, 100),
        QColor(60, 225, 255), QColor(130, 170, 255), QColor(215, 120, 255), QColor(255, 120, 190)};
    PixelFont::Draw(p, (kWidth - PixelFont::TextWidth(name)) / 2, 23, name, colours);
    return image;
}

// Cyan at distance 0 from the band's middle, green halfway, yellow at the edge.
QColor Gradient(double distance) {
    distance = std::clamp(distance, 0.0, 1.0);
    if (distance < 0.5) {
        const double f = distance / 0.5;
        return QColor(0, 255, int(std::lround(255 * (1 - f))));
    }
    const double f = (distance - 0.5) / 0.5;
    return QColor(int(std::lround(255 * f)), 255, 0);
}

QImage ColourMap(bool stereo) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    for (int y = 0; y < kHeight; ++y) {
        const int bandHeight = stereo ? kHeight / 2 : kHeight;
        const int bandTop = stereo && y >= bandHeight ? bandHeight : 0;
        const double middle = bandTop + (bandHeight - 1) / 2.0;
        const double distance = std::abs(y - middle) / ((bandHeight - 1) / 2.0);
        p.fillRect(0, y, kWidth, 1, Gradient(distance));
    }
    return image;
}

}  // namespace

QImage ScopePicture(int resourceId) {
    switch (resourceId) {
        case kLogo:
            return Logo();
        case kMonoColourMap:
            return ColourMap(false);
        case kStereoColourMap:
            return ColourMap(true);
        default:
            return {};
    }
}

}  // namespace tw::picture
