/*
 * Checks CImageStatic, which shows one picture out of an array. SetCount sizes the array, SetImage
 * records a picture number, ReloadImages loads what was recorded, and only then does Select accept
 * the entry.
 */
#include <gtest/gtest.h>

#include "resources/PictureIds.h"
#include "ui/CImageStatic.h"

using namespace tw;

namespace {

class IndicatorTest : public testing::Test {
protected:
    void SetUp() override {
        indicator.SetCount(6);
        for (int i = 0; i < 6; ++i) {
            ASSERT_EQ(indicator.SetImage(i, picture::kCpuIndicator[i]), i);
        }
        indicator.ReloadImages();
    }
    CImageStatic indicator;
};

TEST_F(IndicatorTest, SelectShowsTheEntryAndRejectsIndicesOutsideTheArray) {
    EXPECT_EQ(indicator.Select(0), 0);
    EXPECT_EQ(indicator.Selected(), 0);
    EXPECT_EQ(indicator.size(), QSize(14, 11));
    EXPECT_EQ(indicator.Select(3), 3);
    // This snapshot shows that a rejected index leaves the picture alone as well as the selection.
    const QImage shown = indicator.pixmap().toImage();
    EXPECT_EQ(indicator.Select(6), -1);
    EXPECT_EQ(indicator.Select(-1), -1);
    EXPECT_EQ(indicator.Selected(), 3);
    EXPECT_EQ(indicator.pixmap().toImage(), shown);
}

TEST_F(IndicatorTest, EntriesWithoutPictureCannotBeSelected) {
    // SetCount also discards the entries: SetUp had loaded a picture into entry 0, yet it can no
    // longer be selected.
    indicator.SetCount(2);
    EXPECT_EQ(indicator.Selected(), -1);
    EXPECT_EQ(indicator.Select(0), -1);
    EXPECT_EQ(indicator.SetImage(0, picture::kCpuIndicator[0]), 0);
    EXPECT_EQ(indicator.Select(0), -1);  // recorded, not loaded yet
    indicator.ReloadImages();
    EXPECT_EQ(indicator.Select(0), 0);
    EXPECT_EQ(indicator.SetImage(2, picture::kCpuIndicator[1]), -1);
    // An unknown number is accepted when recorded; it shows only after the reload, when the entry
    // cannot be selected.
    EXPECT_EQ(indicator.SetImage(1, 4242), 1);  // no such picture
    indicator.ReloadImages();
    EXPECT_EQ(indicator.Select(1), -1);
}

TEST_F(IndicatorTest, EveryLevelLooksDifferent) {
    std::vector<QImage> seen;
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(indicator.Select(i), i);
        const QImage image = indicator.pixmap().toImage();
        for (const QImage& other : seen) {
            EXPECT_NE(image, other) << "entry " << i;
        }
        seen.push_back(image);
    }
}

}  // namespace
