// Pictures of the main window's bitmap buttons: a 3D face in the palette's button colours
// with a glyph; toggles carry a small lamp that is lit while they are checked.

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include "resources/PictureIds.h"
#include "resources/pictures/PictureParts.h"
#include "resources/pictures/PixelFont.h"

namespace tw::picture {
namespace {

// There is no focused look: the picture numbers for it are answered with a null image.
enum class Look { Normal, Pressed, Disabled };

// Checked is kept apart from the look because a toggle can be checked in each of the three looks.
struct State {
    Look look;
    bool checked;
};

const QColor kLampOn(40, 210, 40);
const QColor kLampOff(96, 96, 96);
const QColor kRecordRed(214, 24, 24);
const QColor kPlayGreen(16, 150, 40);
const QColor kInfoBlue(20, 80, 210);
const QColor kBoltOrange(214, 120, 0);

// Averages each channel, rounding down: 240 and 161 give 200. Alpha is not carried over, so the
// result is opaque.
QColor Mix(const QColor& a, const QColor& b) {
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// Both ends belong to the line, hence the + 1: 0 to 28 covers 29 pixels. Filling a rectangle keeps
// the line independent of the painter's pen.
void HLine(QPainter& p, int x1, int x2, int y, const QColor& c) {
    p.fillRect(x1, y, x2 - x1 + 1, 1, c);
}
void VLine(QPainter& p, int x, int y1, int y2, const QColor& c) {
    p.fillRect(x, y1, 1, y2 - y1 + 1, c);
}

// A raised face, or a sunken one while pressed or checked; checked faces are a shade darker,
// as a switch that stays pushed in.
void DrawFace(QPainter& p, QSize size, const State& s, const QPalette& pal) {
    // Last column and row, not the size: a 29 x 23 button gives 28 and 22.
    const int r = size.width() - 1;
    const int b = size.height() - 1;
    const QColor face = pal.color(QPalette::Button);
    // Covers the whole area, which matters because the caller passes an image whose pixels have
    // not been set yet.
    p.fillRect(QRect(QPoint(0, 0), size), s.checked ? Mix(face, pal.color(QPalette::Mid)) : face);
    const bool sunken = s.checked || s.look == Look::Pressed;
    const QColor outerTopLeft = sunken ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
    const QColor outerBottomRight =
        sunken ? pal.color(QPalette::Light) : pal.color(QPalette::Shadow);
    const QColor innerTopLeft =
        sunken ? pal.color(QPalette::Shadow) : pal.color(QPalette::Midlight);
    const QColor innerBottomRight =
        sunken ? pal.color(QPalette::Midlight) : pal.color(QPalette::Dark);
    // The bottom and right lines come after the top and left ones, so they own the shared corners
    // at top right and bottom left. The inner ring follows the same order one pixel further in.
    HLine(p, 0, r, 0, outerTopLeft);
    VLine(p, 0, 0, b, outerTopLeft);
    HLine(p, 0, r, b, outerBottomRight);
    VLine(p, r, 0, b, outerBottomRight);
    HLine(p, 1, r - 1, 1, innerTopLeft);
    VLine(p, 1, 1, b - 1, innerTopLeft);
    HLine(p, 1, r - 1, b - 1, innerBottomRight);
    VLine(p, r - 1, 1, b - 1, innerBottomRight);
}

// A small lamp, 5 x 3 pixels, lit while the toggle is checked.
void DrawLamp(QPainter& p, int x, int y, bool on) {
    const QColor c = on ? kLampOn : kLampOff;
    // The darker block is the rim; the next fill leaves one pixel of it on every side.
    p.fillRect(x, y, 5, 3, c.darker(160));
    p.fillRect(x + 1, y + 1, 3, 1, on ? c.lighter(130) : c);
}

// The glyph of one button in its own colours, drawn into an area of the given size whose
// top-left is (0, 0). 'text' is the button's ink colour.
void DrawGlyph(QPainter& p, int base, QSize size, bool checked, const QColor& text) {
    // Positions are worked out from the size given by SizeOf, with whole-number halves: a 29 x 23
    // button has its centre at 14, 11.
    const int w = size.width();
    const int h = size.height();
    switch (base) {
        case kRecordButton: {
            // Smoothing is on just for the round shape, since the bars and pixel patterns of other
            // glyphs need hard edges.
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(kRecordRed.darker(140), 1));
            p.setBrush(kRecordRed);
            p.drawEllipse(QRectF(w / 2.0 - 5.5, h / 2.0 - 5.5, 11, 11));
            p.setRenderHint(QPainter::Antialiasing, false);
            break;
        }
        case kPauseButton:
            // On a 29 x 23 button the bars cover columns 10 to 12 and 15 to 17, with a gap of two
            // pixels.
            p.fillRect(w / 2 - 4, h / 2 - 5, 3, 11, text);
            p.fillRect(w / 2 + 1, h / 2 - 5, 3, 11, text);
            break;
        case kStopButton:
            p.fillRect(w / 2 - 5, h / 2 - 5, 10, 10, text);
            break;
        case kPlayButton: {
            QPolygon triangle;
            triangle << QPoint(w / 2 - 4, h / 2 - 6) << QPoint(w / 2 + 5, h / 2)
                     << QPoint(w / 2 - 4, h / 2 + 6);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(Qt::NoPen);
            p.setBrush(kPlayGreen);
            p.drawPolygon(triangle);
            p.setRenderHint(QPainter::Antialiasing, false);
            break;
        }
        case kBufferModeToggle: {
            const int textWidth = PixelFont::TextWidth("BR");
            // Centres lamp (5), gap (2) and text as one block; the 7 added to x for the text is
            // that 5 + 2 and must change with it.
            const int x = (w - (5 + 2 + textWidth)) / 2;
            DrawLamp(p, x, h / 2 - 2, checked);
            PixelFont::Draw(p, x + 7, h / 2 - 4, "BR", text);
            break;
        }
        case kMixerButton: {
            // Three faders with their knobs at different heights.
            const int top = h / 2 - 6;
            // Knob tops, counted down from the top of the fader. Faders are 6 apart and knobs 5
            // wide, so one free pixel remains between neighbours.
            const int knob[3] = {7, 3, 9};
            for (int i = 0; i < 3; ++i) {
                const int x = w / 2 - 6 + i * 6;
                VLine(p, x, top, top + 12, text);
                p.fillRect(x - 2, top + knob[i], 5, 3, text);
            }
            break;
        }
        case kInfoButton:
            PixelFont::Draw(p, (w - 3) / 2, (h - 7) / 2, "i", kInfoBlue);
            break;
        case kConfigButton:
            // The offsets assume this pattern of 7 x 7 cells, so a pattern of another size needs
            // other numbers.
            PixelFont::DrawCells(
                p, (w - 7) / 2, (h - 7) / 2,
                {".#.#.#.", ".#####.", "##...##", ".#...#.", "##...##", ".#####.", ".#.#.#."},
                text);
            break;
        case kFastToggle:
            DrawLamp(p, (w - 5) / 2, 3, checked);
            PixelFont::DrawCells(p, (w - 6) / 2, 10,
                                 {"....##", "...##.", "..##..", ".##...", "######", "...##.",
                                  "..##..", ".##...", "##...."},
                                 kBoltOrange);
            break;
        case kWaveToggle: {
            DrawLamp(p, (w - 5) / 2, 2, checked);
            // The word names the current setting, so the glyph changes with the checked state and
            // not just the lamp.
            const QString letters = checked ? "WAV" : "RAW";
            for (int i = 0; i < 3; ++i) {
                // Letters are stacked one below the other, starting at y 7, 15 and 23.
                PixelFont::Draw(p, (w - 5) / 2, 7 + 8 * i, letters.mid(i, 1), text);
            }
            break;
        }
        default:
            break;
    }
}

// Embossed in the palette's shadow colours, as a disabled control's ink.
void DrawEmbossed(QPainter& p, const QImage& glyph, const QPalette& pal) {
    // SourceIn keeps the glyph's alpha and replaces its colour, which turns a glyph of any colours
    // into a one-colour silhouette. It works on a copy, so the same glyph can be tinted twice.
    auto tinted = [&glyph](const QColor& c) {
        QImage t = glyph;
        QPainter tp(&t);
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(t.rect(), c);
        return t;
    };
    // The light copy goes down first, one pixel right and down; the dark one then covers it except
    // for a light edge.
    p.drawImage(1, 1, tinted(pal.color(QPalette::Light)));
    p.drawImage(0, 0, tinted(pal.color(QPalette::Dark)));
}

// Sizes are in picture pixels, before the device pixel ratio is applied. DrawGlyph has fixed
// offsets that rely on them, such as the letters running down the 33-pixel-high wave toggle.
QSize SizeOf(int base) {
    switch (base) {
        case kMixerButton:
            return {24, 20};
        case kInfoButton:
        case kConfigButton:
            return {11, 16};
        case kFastToggle:
            return {12, 33};
        case kWaveToggle:
            return {11, 33};
        default:
            return {29, 23};
    }
}

// Has to name the same buttons for which DrawGlyph uses its checked argument.
bool IsToggle(int base) {
    return base == kBufferModeToggle || base == kFastToggle || base == kWaveToggle;
}

}  // namespace

// Splits the number into button and state, paints the face, then lays the glyph over it from a
// layer of its own. A number that stands for no picture gives a null image.
QImage ButtonPicture(int resourceId, const QPalette& palette, qreal ratio) {
    if (resourceId < kRecordButton || resourceId >= kWaveToggle + 10) {
        return {};
    }
    // Works because the button numbers are multiples of ten: 347 splits into 340, the buffer mode
    // toggle, and 7, disabled and checked.
    const int base = resourceId - resourceId % 10;
    const int offset = resourceId % 10;
    State s{};
    switch (offset) {
        case kButtonNormal:
            s = {Look::Normal, false};
            break;
        case kButtonNormalChecked:
            s = {Look::Normal, true};
            break;
        case kButtonPressed:
            s = {Look::Pressed, false};
            break;
        case kButtonPressedChecked:
            s = {Look::Pressed, true};
            break;
        case kButtonDisabled:
            s = {Look::Disabled, false};
            break;
        case kButtonDisabledChecked:
            s = {Look::Disabled, true};
            break;
        // Offsets 4, 5, 8 and 9 end here.
        default:
            return {};
    }
    // Push buttons have no checked pictures, so 301 gives a null image while 341 is drawn.
    if (s.checked && !IsToggle(base)) {
        return {};
    }
    const QSize size = SizeOf(base);
    QImage image = PictureImage(size, ratio, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    DrawFace(p, size, s, palette);

    // The separate layer lets the finished glyph be shifted or tinted without touching the face.
    // It must start out transparent, because the tinting goes by its alpha.
    QImage glyph = PictureImage(size, ratio, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    {
        // The inner block ends this painter before the glyph is read below.
        QPainter gp(&glyph);
        DrawGlyph(gp, base, size, s.checked, palette.color(QPalette::ButtonText));
    }
    // The ink sinks by one pixel while the button is held down.
    const int shift = s.look == Look::Pressed ? 1 : 0;
    if (s.look == Look::Disabled) {
        DrawEmbossed(p, glyph, palette);
    } else {
        p.drawImage(shift, shift, glyph);
    }
    return image;
}

}  // namespace tw::picture
