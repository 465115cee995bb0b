/*
 * Draws and measures text from a table of glyphs written as rows of '#' and '.'. Measuring and
 * drawing share one lookup and both skip characters without a glyph, so a width from TextWidth
 * matches what Draw paints and can be used for centring.
 */
#include "resources/pictures/PixelFont.h"

#include <array>

namespace tw::picture {
namespace {

struct Glyph {
    char c;
    int width;
    // Each row must hold at least as many characters as the width, since Draw reads that many
    // without looking for the end.
    std::array<const char*, 7> rows;
};

constexpr Glyph kGlyphs[] = {
    {'A', 5, {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', 5, {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', 5, {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'E', 5, {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', 5, {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', 5, {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'I', 3, {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'P', 5, {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', 5, {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', 5, {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', 5, {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', 5, {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', 5, {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'i', 3, {".#.", "...", "##.", ".#.", ".#.", ".#.", "###"}},
};

// The match is case-sensitive: 'I' and 'i' are separate glyphs, and a lower-case 'a' is not found.
const Glyph* Find(QChar c) {
    for (const Glyph& g : kGlyphs) {
        if (QChar(g.c) == c) {
            return &g;
        }
    }
    return nullptr;
}

}  // namespace

int PixelFont::GlyphWidth(QChar c) {
    const Glyph* g = Find(c);
    return g ? g->width : 0;
}

int PixelFont::TextWidth(const QString& text) {
    int width = 0;
    int glyphs = 0;
    for (QChar c : text) {
        if (const Glyph* g = Find(c)) {
            width += g->width;
            ++glyphs;
        }
    }
    // The gaps number one less than the glyphs: "WAV" is 15 + 2 = 17. Without any known glyph the
    // result is 0, not -1.
    return glyphs > 0 ? width + glyphs - 1 : 0;
}

void PixelFont::Draw(QPainter& painter, int x, int y, const QString& text,
                     const QList<QColor>& colours) {
    int index = 0;
    for (QChar c : text) {
        const Glyph* g = Find(c);
        if (!g) {
            continue;
        }
        // The colours repeat when the text is longer than the list, and an empty list means black,
        // which also avoids a division by zero.
        const QColor colour =
            colours.isEmpty() ? QColor(Qt::black) : colours[index % colours.size()];
        for (int row = 0; row < kHeight; ++row) {
            for (int col = 0; col < g->width; ++col) {
                if (g->rows[static_cast<std::size_t>(row)][col] == '#') {
                    painter.fillRect(x + col, y + row, 1, 1, colour);
                }
            }
        }
        x += g->width + 1;
        // Counts drawn glyphs only, so a skipped character uses up neither a colour nor any space.
        ++index;
    }
}

}  // namespace tw::picture
