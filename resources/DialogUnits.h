#pragma once
// Dialog units to pixels. A dialog's layout is given in dialog units, which follow its font:
// x pixels = x * average character width / 4, y pixels = y * character height / 8, rounded
// to the nearest pixel (halves away from zero). The base units come from the dialog font's
// metrics (ui/DialogFontUnits.h measures a Qt font). Plain arithmetic, any thread.

namespace tw {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

class DialogUnits {
public:
    // averageCharWidth and charHeight in pixels; values below 1 count as 1.
    DialogUnits(int averageCharWidth, int charHeight);

    int BaseX() const { return baseX_; }
    int BaseY() const { return baseY_; }

    int ToPixelsX(int x) const;
    int ToPixelsY(int y) const;
    PixelRect ToPixels(int x, int y, int cx, int cy) const;

private:
    int baseX_;
    int baseY_;
};

}  // namespace tw
