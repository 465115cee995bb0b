#include <gtest/gtest.h>

#include <ostream>

#include "resources/DialogUnits.h"

using namespace tw;

namespace {

struct Case {
    int baseX, baseY;
    int x, y, cx, cy;
    PixelRect expected;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << "base " << c.baseX << "x" << c.baseY << ", units (" << c.x << ", " << c.y << ", "
         << c.cx << ", " << c.cy << ")";
}

class DialogUnitsTable : public testing::TestWithParam<Case> {};

// x * baseX / 4 and y * baseY / 8, rounded to the nearest pixel; sizes are the difference
// of the mapped edges.
TEST_P(DialogUnitsTable, MapsEdgesToPixels) {
    const Case& c = GetParam();
    const DialogUnits units(c.baseX, c.baseY);
    EXPECT_EQ(units.ToPixels(c.x, c.y, c.cx, c.cy), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogUnitsTable,
    testing::Values(Case{4, 8, 10, 20, 30, 40, {10, 20, 30, 40}},     // identity units
                    Case{6, 13, 0, 0, 233, 106, {0, 0, 350, 172}},    // 349.5 rounds up
                    Case{6, 13, 181, 58, 45, 22, {272, 94, 67, 36}},  // the oscilloscope
                    Case{7, 16, 33, 89, 19, 14, {58, 178, 33, 28}},   // Record at 7 x 16
                    Case{6, 13, 1, 1, 1, 1, {2, 2, 1, 1}},            // 1.5 and 1.625 round up
                    Case{5, 10, -4, -8, 8, 8, {-5, -10, 10, 10}}));   // negative: symmetric

TEST(DialogUnits, BaseUnitsBelowOneCountAsOne) {
    const DialogUnits units(0, -3);
    EXPECT_EQ(units.BaseX(), 1);
    EXPECT_EQ(units.BaseY(), 1);
    EXPECT_EQ(units.ToPixelsX(8), 2);
    EXPECT_EQ(units.ToPixelsY(8), 1);
}

TEST(DialogUnits, LargeValuesDoNotOverflow) {
    const DialogUnits units(1 << 20, 1 << 20);
    EXPECT_EQ(units.ToPixelsX(1 << 10), 1 << 28);
    EXPECT_EQ(units.ToPixelsY(1 << 10), 1 << 27);
}

}  // namespace
