// The oscilloscope's pictures, 64 x 32: the logo (a white waveform over grey with the
// program's name in coloured letters) and the two colour maps (cyan along the middle of a
// band, through green to yellow at its edges; mono has one band, stereo two). On a scaled
// screen they are drawn at its resolution: the wave through a point per device pixel, the
// letters as shapes, the colours per device row.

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

QImage Logo(qreal ratio) {
    QImage image = PictureImage(QSize(kWidth, kHeight), ratio, QImage::Format_RGB32);
    image.fill(QColor(112, 112, 112));
    QPainter p(&image);
    // A wave that swells and fades, around row 10: one point per device pixel, from the centre
    // of picture pixel 2 to that of pixel 61.
    QPolygonF wave;
    const int steps = static_cast<int>(std::lround((kWidth - 5) * ratio));
    for (int i = 0; i <= steps; ++i) {
        const double t = i / double(steps);
        const double envelope = std::sin(t * M_PI);
        wave << QPointF(2.5 + t * (kWidth - 5), 10.5 - 8.0 * envelope * std::sin(t * 6.0 * M_PI));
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

// Each device row takes the colour at its centre, in picture pixels whose centres are whole
// numbers (so at ratio 1 row y is at y).
QImage ColourMap(bool stereo, qreal ratio) {
    QImage image = PictureImage(QSize(kWidth, kHeight), ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(1.0);
    QPainter p(&image);
    const int bandHeight = stereo ? kHeight / 2 : kHeight;
    for (int row = 0; row < image.height(); ++row) {
        const double y = (row + 0.5) / ratio - 0.5;
        const int bandTop = stereo && y >= bandHeight - 0.5 ? bandHeight : 0;
        const double middle = bandTop + (bandHeight - 1) / 2.0;
        const double distance = std::abs(y - middle) / ((bandHeight - 1) / 2.0);
        p.fillRect(0, row, image.width(), 1, Gradient(distance));
    }
    p.end();
    image.setDevicePixelRatio(ratio);
    return image;
}

}  // namespace

QImage ScopePicture(int resourceId, qreal ratio) {
    switch (resourceId) {
        case kLogo:
            return Logo(ratio);
        case kMonoColourMap:
            return ColourMap(false, ratio);
        case kStereoColourMap:
            return ColourMap(true, ratio);
        default:
            return {};
    }
}

}  // namespace tw::picture
