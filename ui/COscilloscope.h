#pragma once
// The main window's oscilloscope (static control 1016): a 64 x 32 level display of every
// captured buffer. Until the first buffer it shows the logo, greyed while switched off; after
// a recording the last picture stays. A click emits clicked() (the window switches the
// display and stores the setting). On a scaled screen it paints the same display at the
// screen's resolution (ScopeDetail), with the logo and colour maps drawn for that ratio.
//
// Threads: Draw runs on the recording thread and renders into the off-screen image under
// the process-wide scope lock (ScopeCanvas); it never touches the widget, it posts a repaint
// to the user-interface thread instead. Everything else runs on the user-interface thread.
// The widget must outlive the recording thread's use of it (the window stops the recorder
// before it is destroyed); once the destructor has started, Draw does nothing.

#include <QLabel>
#include <atomic>

#include "engine/OscilloscopeSink.h"
#include "ui/ScopeCanvas.h"

namespace tw {

class COscilloscope : public QLabel, public OscilloscopeSink, private ScopePresenter {
    Q_OBJECT
public:
    static constexpr int kControlId = 1016;
    static constexpr int kWidth = ScopeRenderer::kWidth;
    static constexpr int kHeight = ScopeRenderer::kHeight;
    static constexpr unsigned kFormatStereo = ScopeCanvas::kFormatStereo;
    static constexpr unsigned kFormatSixteenBit = ScopeCanvas::kFormatSixteenBit;

    explicit COscilloscope(QWidget* parent = nullptr);
    ~COscilloscope() override;

    // Once, after the window has placed the control: loads the logo and the colour maps and
    // shows the background.
    void Initialise();

    void SetEnabled(bool enabled);
    bool IsEnabled() const { return canvas_.IsEnabled(); }

    // Bit 0: stereo; bit 1: 16-bit samples.
    void SetFormat(unsigned flags) { canvas_.SetFormat(flags); }

    // Recording thread.
    void Draw(const std::uint8_t* data, std::uint32_t byteCount) override;

    // A copy of what the control shows, one pixel per display pixel (null before Initialise).
    QImage Screen() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void customEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PresentLocked() override;
    // Gives the canvas pictures for the widget's device pixel ratio when it changed.
    void MatchScreenRatio();

    ScopeCanvas canvas_;
    // User-interface thread: whether Initialise ran, and the ratio the canvas's detailed
    // display was made for (1: none).
    bool initialised_ = false;
    qreal detailRatio_ = 1.0;
    // Set by PresentLocked (any thread), cleared by the user-interface thread when the
    // repaint request arrives: at most one request is queued at a time.
    std::atomic<bool> repaintQueued_{false};
};

}  // namespace tw
