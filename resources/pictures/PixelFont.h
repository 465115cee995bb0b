#pragma once
// A small 5 x 7 pixel font for the letters on the pictures, so that they stay crisp and look
// the same whatever fonts the system has. Only the letters the pictures use are defined;
// other characters are skipped. User-interface thread only (draws with QPainter).
//
// On a device of ratio 1 every cell is one pixel. On a device of another ratio (a scaled
// screen) the cells become a shape: a stroke one picture pixel wide through the centres of
// neighbouring cells, so that slants and curves are drawn at the device's resolution instead
// of as enlarged steps.

#include <QColor>
#include <QPainter>
#include <QString>
#include <initializer_list>

namespace tw::picture {

class PixelFont {
public:
    static constexpr int kHeight = 7;

    // Width of one glyph in pixels (0 for an unknown character).
    static int GlyphWidth(QChar c);
    // Width of a text with one pixel between glyphs.
    static int TextWidth(const QString& text);
    // Draws text with its top-left corner at (x, y), one colour per glyph in turn.
    static void Draw(QPainter& painter, int x, int y, const QString& text,
                     const QList<QColor>& colours);
    static void Draw(QPainter& painter, int x, int y, const QString& text, const QColor& colour) {
        Draw(painter, x, y, text, QList<QColor>{colour});
    }
    // Draws a picture given as rows of cells ('#' set, anything else clear) with its top-left
    // corner at (x, y), as the glyphs are drawn.
    static void DrawCells(QPainter& painter, int x, int y, std::initializer_list<const char*> rows,
                          const QColor& colour);
};

}  // namespace tw::picture
