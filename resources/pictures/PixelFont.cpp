/*
 * Draws letters and small pictures from rows of text cells, where '#' is a set cell. Draw looks up
 * each character and hands its rows to DrawCellRows; DrawCells passes the caller's rows to the
 * same function. There the device's pixel ratio decides between filled squares at exactly 1 and
 * stroked lines at any other value. TextWidth skips the same characters as Draw, so a text can be
 * centred by it.
 */
#include "resources/pictures/PixelFont.h"

#include <QPainterPath>
#include <array>
#include <cstring>

namespace tw::picture {
namespace {

// The width only sets where the next glyph starts; what is drawn follows the row strings, so the
// two must agree.
struct Glyph {
    char c;
    int width;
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

// The match is exact: 'I' and 'i' are separate entries, and a letter present in one case only
// gives null for the other.
const Glyph* Find(QChar c) {
    for (const Glyph& g : kGlyphs) {
        if (QChar(g.c) == c) {
            return &g;
        }
    }
    return nullptr;
}

// Takes positions outside the picture too, so StrokeCells can ask about neighbours at the edges.
// The length check lets rows differ in length.
bool IsSet(const char* const* rows, int rowCount, int col, int row) {
    if (row < 0 || row >= rowCount || col < 0) {
        return false;
    }
    const char* line = rows[row];
    return col < static_cast<int>(std::strlen(line)) && line[col] == '#';
}

// Cells as device pixels: one filled square per set cell.
void FillCells(QPainter& painter, int x, int y, const char* const* rows, int rowCount,
               const QColor& colour) {
    for (int row = 0; row < rowCount; ++row) {
        for (int col = 0; rows[row][col] != '\0'; ++col) {
            if (rows[row][col] == '#') {
                painter.fillRect(x + col, y + row, 1, 1, colour);
            }
        }
    }
}

// Cells as a shape: lines one cell wide, with round ends, between the centres of set cells
// that touch side by side, and diagonally where no set cell already joins the two; a cell
// touching none is a dot. One path, so that overlapping strokes do not darken the joints.
void StrokeCells(QPainter& painter, int x, int y, const char* const* rows, int rowCount,
                 const QColor& colour) {
    QPainterPath lines;
    QPainterPath dots;
    for (int row = 0; row < rowCount; ++row) {
        for (int col = 0; rows[row][col] != '\0'; ++col) {
            if (!IsSet(rows, rowCount, col, row)) {
                continue;
            }
            const QPointF centre(x + col + 0.5, y + row + 0.5);
            // Each joint is drawn from one of its two cells only: to the right, down or to a lower
            // diagonal.
            const auto joinTo = [&](int dc, int dr) {
                lines.moveTo(centre);
                lines.lineTo(centre + QPointF(dc, dr));
            };
            const bool right = IsSet(rows, rowCount, col + 1, row);
            const bool left = IsSet(rows, rowCount, col - 1, row);
            const bool down = IsSet(rows, rowCount, col, row + 1);
            const bool up = IsSet(rows, rowCount, col, row - 1);
            if (right) {
                joinTo(1, 0);
            }
            if (down) {
                joinTo(0, 1);
            }
            // In 'V' the cell at column 1 of row 5 has nothing to its right or below, so it is
            // joined diagonally to column 2 of row 6.
            const bool downRight = IsSet(rows, rowCount, col + 1, row + 1) && !right && !down;
            const bool downLeft = IsSet(rows, rowCount, col - 1, row + 1) && !left && !down;
            if (downRight) {
                joinTo(1, 1);
            }
            if (downLeft) {
                joinTo(-1, 1);
            }
            // These joints were drawn from the row above. They are tested again only so that a
            // cell reached that way gets no dot; the top cell of 'i' touches nothing and gets one.
            const bool upRight = IsSet(rows, rowCount, col + 1, row - 1) && !right && !up;
            const bool upLeft = IsSet(rows, rowCount, col - 1, row - 1) && !left && !up;
            if (!right && !left && !down && !up && !downRight && !downLeft && !upRight && !upLeft) {
                dots.addEllipse(centre, 0.5, 0.5);
            }
        }
    }
    // Pen, brush and antialiasing change below; the caller gets its own settings back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(lines);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(dots);
    painter.restore();
}

void DrawCellRows(QPainter& painter, int x, int y, const char* const* rows, int rowCount,
                  const QColor& colour) {
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    if (ratio == 1.0) {
        FillCells(painter, x, y, rows, rowCount, colour);
    } else {
        StrokeCells(painter, x, y, rows, rowCount, colour);
    }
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
    // One gap fewer than glyphs: "TAPEWISE" has 38 columns and 7 gaps, so 45. Without the test, a
    // text with no known glyph would give -1.
    return glyphs > 0 ? width + glyphs - 1 : 0;
}

void PixelFont::Draw(QPainter& painter, int x, int y, const QString& text,
                     const QList<QColor>& colours) {
    // Counts drawn glyphs, not characters, so a skipped character uses up no colour and leaves no
    // space.
    int index = 0;
    for (QChar c : text) {
        const Glyph* g = Find(c);
        if (!g) {
            continue;
        }
        const QColor colour =
            colours.isEmpty() ? QColor(Qt::black) : colours[index % colours.size()];
        DrawCellRows(painter, x, y, g->rows.data(), kHeight, colour);
        x += g->width + 1;
        ++index;
    }
}

void PixelFont::DrawCells(QPainter& painter, int x, int y, std::initializer_list<const char*> rows,
                          const QColor& colour) {
    DrawCellRows(painter, x, y, rows.begin(), static_cast<int>(rows.size()), colour);
}

}  // namespace tw::picture
