#include "ui/COscilloscope.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <cstring>

#include "resources/PictureIds.h"
#include "resources/pictures/Pictures.h"

namespace tw {
namespace {

const QEvent::Type kRepaintEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// A picture's device pixels, row by row (opaque).
std::vector<std::uint32_t> DevicePixels(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(rgb.width()) *
                                      static_cast<std::size_t>(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            pixels[static_cast<std::size_t>(y) * rgb.width() + x] = line[x] | 0xff000000u;
        }
    }
    return pixels;
}

// A 64 x 32 picture as the renderer's image (black where the picture is smaller or null).
ScopeRenderer::Image ToPixels(const QImage& picture) {
    ScopeRenderer::Image pixels{};
    pixels.fill(ScopeRenderer::kBlack);
    if (picture.isNull()) {
        return pixels;
    }
    const std::vector<std::uint32_t> device = DevicePixels(picture);
    const int w = std::min(picture.width(), ScopeRenderer::kWidth);
    const int h = std::min(picture.height(), ScopeRenderer::kHeight);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ScopeRenderer::At(pixels, x, y) =
                device[static_cast<std::size_t>(y) * picture.width() + x];
        }
    }
    return pixels;
}

}  // namespace

COscilloscope::COscilloscope(QWidget* parent) : QLabel(parent), canvas_(this) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

COscilloscope::~COscilloscope() {
    // After this no Draw renders or posts; events already posted are dropped with the object.
    canvas_.Release();
}

void COscilloscope::Initialise() {
    canvas_.Initialise(ToPixels(picture::LoadBitmap(picture::kLogo)),
                       palette().color(QPalette::Button).rgb(),
                       ToPixels(picture::LoadBitmap(picture::kMonoColourMap)),
                       ToPixels(picture::LoadBitmap(picture::kStereoColourMap)));
    initialised_ = true;
    detailRatio_ = 1.0;
    MatchScreenRatio();
    update();
}

void COscilloscope::MatchScreenRatio() {
    const qreal ratio = devicePixelRatioF();
    if (!initialised_ || ratio == detailRatio_) {
        return;
    }
    detailRatio_ = ratio;
    if (ratio == 1.0) {
        canvas_.ClearDetail();
        return;
    }
    const QImage logo = picture::LoadBitmap(picture::kLogo, palette(), ratio);
    canvas_.SetDetail(
        logo.width(), logo.height(), DevicePixels(logo), palette().color(QPalette::Button).rgb(),
        DevicePixels(picture::LoadBitmap(picture::kMonoColourMap, palette(), ratio)),
        DevicePixels(picture::LoadBitmap(picture::kStereoColourMap, palette(), ratio)));
}

void COscilloscope::SetEnabled(bool enabled) { canvas_.SetEnabled(enabled); }

void COscilloscope::Draw(const std::uint8_t* data, std::uint32_t byteCount) {
    canvas_.Draw(data, byteCount);
}

void COscilloscope::PresentLocked() {
    // With the scope lock held, possibly on the recording thread: only ask for a repaint.
    if (QThread::currentThread() == thread()) {
        update();
        return;
    }
    if (!repaintQueued_.exchange(true, std::memory_order_acq_rel)) {
        QCoreApplication::postEvent(this, new QEvent(kRepaintEvent));
    }
}

void COscilloscope::customEvent(QEvent* event) {
    if (event->type() == kRepaintEvent) {
        repaintQueued_.store(false, std::memory_order_release);
        update();
        return;
    }
    QLabel::customEvent(event);
}

void COscilloscope::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        canvas_.SetFaceColour(palette().color(QPalette::Button).rgb());
    }
    QLabel::changeEvent(event);
}

QImage COscilloscope::Screen() const {
    QImage image;
    canvas_.ReadScreen([&image](const ScopeRenderer::Image& screen) {
        image = QImage(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y) {
            std::memcpy(image.scanLine(y), &screen[static_cast<std::size_t>(y) * kWidth],
                        kWidth * sizeof(std::uint32_t));
        }
    });
    return image;
}

QSize COscilloscope::sizeHint() const {
    const int border = 2 * frameWidth();
    return {kWidth + border, kHeight + border};
}

void COscilloscope::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);  // the frame
    // Shown for the first time, or moved to a screen of another scale.
    MatchScreenRatio();
    QPainter painter(this);
    const QPoint origin = contentsRect().topLeft();
    const bool detailed = canvas_.ReadDetail([&](const ScopeDetail& detail) {
        QImage view(reinterpret_cast<const uchar*>(detail.Screen().data()), detail.Width(),
                    detail.Height(), detail.Width() * static_cast<int>(sizeof(std::uint32_t)),
                    QImage::Format_RGB32);
        view.setDevicePixelRatio(detailRatio_);
        // Drawn into the display's own 64 x 32 area, whatever rounding the ratio gave.
        painter.drawImage(QRect(origin, QSize(kWidth, kHeight)), view);
    });
    if (detailed) {
        return;
    }
    canvas_.ReadScreen([&](const ScopeRenderer::Image& screen) {
        // A view of the pixels, no copy; painted while the lock keeps Draw out.
        const QImage view(reinterpret_cast<const uchar*>(screen.data()), kWidth, kHeight,
                          kWidth * static_cast<int>(sizeof(std::uint32_t)), QImage::Format_RGB32);
        painter.drawImage(origin, view);
    });
}

void COscilloscope::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit clicked();
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

// As with a static control's click notification, the second press of a double click adds
// nothing, so a double click does not switch the display off and on again.
void COscilloscope::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

}  // namespace tw
