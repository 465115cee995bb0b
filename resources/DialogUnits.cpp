#include "resources/DialogUnits.h"

#include <algorithm>
#include <cstdint>

namespace tw {
namespace {

// value * numerator / denominator, rounded half away from zero, without overflow.
int MulDivRound(int value, int numerator, int denominator) {
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    const std::int64_t rounded =
        product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return static_cast<int>(rounded);
}

}  // namespace

DialogUnits::DialogUnits(int averageCharWidth, int charHeight)
    : baseX_(std::max(1, averageCharWidth)), baseY_(std::max(1, charHeight)) {}

int DialogUnits::ToPixelsX(int x) const { return MulDivRound(x, baseX_, 4); }

int DialogUnits::ToPixelsY(int y) const { return MulDivRound(y, baseY_, 8); }

PixelRect DialogUnits::ToPixels(int x, int y, int cx, int cy) const {
    // Edges are mapped, so that neighbouring controls stay adjacent after rounding.
    const int left = ToPixelsX(x);
    const int top = ToPixelsY(y);
    return {left, top, ToPixelsX(x + cx) - left, ToPixelsY(y + cy) - top};
}

}  // namespace tw
