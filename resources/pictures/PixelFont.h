#pragma once
// A small 5 x 7 pixel font for the letters on the pictures, so that they stay crisp and look
// the same whatever fonts the system has. Only the letters the pictures use are defined;
// other characters are skipped. User-interface thread only (draws with QPainter).

#include <QColor>
#include <QPainter>
#include <QString>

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
};

}  // namespace tw::picture
