#pragma once
// Places the controls of a window laid out in dialog units: a horizontal unit is a quarter of
// the font's average character width, a vertical unit an eighth of its height, so the windows
// keep their proportions with any font. User-interface thread only.

#include <QRect>
#include <QSize>

class QFont;
class QWidget;

namespace tw {

class DialogUnitScale {
public:
    explicit DialogUnitScale(const QFont& font);

    int X(int units) const { return (units * baseX_ + 2) / 4; }
    int Y(int units) const { return (units * baseY_ + 4) / 8; }
    QRect Rect(int x, int y, int width, int height) const {
        return {X(x), Y(y), X(width), Y(height)};
    }
    QSize Size(int width, int height) const { return {X(width), Y(height)}; }

    // Moves `widget` to the rectangle given in dialog units.
    void Place(QWidget& widget, int x, int y, int width, int height) const;

private:
    int baseX_;
    int baseY_;
};

}  // namespace tw
