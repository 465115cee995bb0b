/*
 * Compares the main dialog's template with values written out here, so a changed position, text or
 * style has to be changed in both places. The tests share no state and may run in any order; each
 * fetches the template again through MainDialogTemplate or FindDialogTemplate and looks controls
 * up by id with Find. One test pins single controls, one checks rules that hold across the whole
 * control list, and one matches the list of bitmap buttons against the controls they name.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "resources/MainDialogTemplate.h"
#include "resources/PictureIds.h"

using namespace tw;

namespace {

TEST(MainDialogTemplate, IsFoundByNumberWithItsSizeAndFont) {
    const DialogTemplate* t = FindDialogTemplate(102);
    ASSERT_NE(t, nullptr);
    // Compares addresses: the lookup by number must return the same object as MainDialogTemplate,
    // not an equal copy.
    EXPECT_EQ(t, &MainDialogTemplate());
    EXPECT_EQ(t->cx, 233);
    EXPECT_EQ(t->cy, 106);
    EXPECT_EQ(t->fontPointSize, 8);
    // Style checks mask one bit each, so further style bits may be added without failing here.
    EXPECT_TRUE(t->style & kDialogMinimizeBox);
    EXPECT_TRUE(t->style & kDialogAcceptFiles);
    EXPECT_EQ(FindDialogTemplate(4242), nullptr);
}

TEST(MainDialogTemplate, ControlsKeepTheirIdsClassesTextsAndPositions) {
    const DialogTemplate& t = MainDialogTemplate();
    struct Expected {
        int id;
        ControlClass cls;
        const char* text;
        int x, y, cx, cy;
    };
    // A null text means the text is not compared in the loop; 1027 is the one such row and gets
    // its own check below.
    const Expected table[] = {
        {1027, ControlClass::ActiveLabel, nullptr, 56, 4, 148, 8},
        {1025, ControlClass::BitmapButton, "&Mixer", 210, 2, 16, 12},
        {1005, ControlClass::ActiveLabel, "choose file format", 56, 17, 142, 16},
        {1019, ControlClass::BitmapButton, "&Info", 201, 16, 7, 10},
        {1023, ControlClass::BitmapButton, "&CFG", 201, 25, 7, 10},
        {1018, ControlClass::BitmapToggle, "&Fast", 210, 15, 8, 20},
        {1026, ControlClass::BitmapToggle, "&Wave", 219, 15, 7, 20},
        {1009, ControlClass::Edit, "", 53, 36, 156, 14},
        {1008, ControlClass::PushButton, "...", 211, 36, 16, 14},
        {1006, ControlClass::Label, "-", 56, 53, 120, 8},
        {1007, ControlClass::Label, "-", 56, 61, 101, 8},
        {1021, ControlClass::Label, "-", 56, 69, 53, 8},
        {1020, ControlClass::Label, "-", 120, 69, 60, 8},
        {1014, ControlClass::Label, "-", 54, 77, 28, 8},
        {1010, ControlClass::Label, "-", 88, 77, 11, 8},
        {1017, ControlClass::Label, "-", 100, 77, 22, 8},
        {1013, ControlClass::Label, "-", 124, 77, 20, 8},
        {1004, ControlClass::ImageStatic, "", 148, 78, 8, 7},
        {1016, ControlClass::Oscilloscope, "", 181, 58, 45, 22},
        {1022, ControlClass::BitmapToggle, "BR", 7, 89, 19, 14},
        {1000, ControlClass::BitmapButton, "&Record", 33, 89, 19, 14},
        {1002, ControlClass::BitmapButton, "P&ause", 54, 89, 19, 14},
        {1001, ControlClass::BitmapButton, "&Stop", 75, 89, 19, 14},
        {1024, ControlClass::BitmapButton, "&Play", 100, 89, 19, 14},
        {1015, ControlClass::Label, "-", 136, 91, 49, 8},
        {2, ControlClass::DefaultPushButton, "E&xit", 189, 89, 38, 14},
    };
    for (const Expected& e : table) {
        const ControlTemplate* c = t.Find(e.id);
        ASSERT_NE(c, nullptr) << e.id;
        EXPECT_EQ(c->controlClass, e.cls) << e.id;
        if (e.text) {
            EXPECT_STREQ(c->text, e.text) << e.id;
        }
        // Comparing the four numbers as one array makes a failure show the whole rectangle at
        // once.
        EXPECT_EQ((std::array{c->x, c->y, c->cx, c->cy}), (std::array{e.x, e.y, e.cx, e.cy}))
            << e.id;
    }
    // No character other than a dash may occur in this text.
    EXPECT_EQ(std::string(t.Find(1027)->text).find_first_not_of('-'), std::string::npos);
    EXPECT_TRUE(t.Find(1014)->style & kStyleCenter);
    EXPECT_TRUE(t.Find(1013)->style & kStyleRight);
    EXPECT_TRUE(t.Find(1005)->style & kStyleMultiLine);
    // kNoId marks controls without an id of their own, so looking it up must find nothing, not the
    // first such control.
    EXPECT_EQ(t.Find(kNoId), nullptr);
}

TEST(MainDialogTemplate, IdsAreUniqueAndEveryControlLiesInsideTheDialog) {
    const DialogTemplate& t = MainDialogTemplate();
    std::set<int> ids;
    for (const ControlTemplate& c : t.controls) {
        if (c.id != kNoId) {
            EXPECT_TRUE(ids.insert(c.id).second) << "duplicate " << c.id;
        }
        // Right and bottom edges may touch the dialog's border but not cross it: Exit ends at 189
        // + 38 = 227 of 233 and at 89 + 14 = 103 of 106.
        EXPECT_GE(c.x, 0) << c.id;
        EXPECT_GE(c.y, 0) << c.id;
        EXPECT_LE(c.x + c.cx, t.cx) << c.id;
        EXPECT_LE(c.y + c.cy, t.cy) << c.id;
    }
    // Controls with kNoId are not counted. The table in the test above has 26 rows, so one control
    // with an id is checked only by the rules here.
    EXPECT_EQ(ids.size(), 27u);
}

TEST(MainDialogTemplate, TenBitmapButtonsWithTogglesFastWaveAndBR) {
    const DialogTemplate& t = MainDialogTemplate();
    const auto buttons = MainDialogBitmapButtons();
    ASSERT_EQ(buttons.size(), 10u);
    std::set<int> toggles;
    for (const BitmapButtonBinding& b : buttons) {
        const ControlTemplate* c = t.Find(b.controlId);
        ASSERT_NE(c, nullptr) << b.controlId;
        EXPECT_EQ(c->controlClass,
                  b.toggle ? ControlClass::BitmapToggle : ControlClass::BitmapButton);
        EXPECT_NE(b.bitmapIds[0], 0);
        EXPECT_NE(b.bitmapIds[1], 0);
        // A toggle needs two different pictures to show its two states; for a plain button the two
        // numbers may be equal.
        if (b.toggle) {
            toggles.insert(b.controlId);
            EXPECT_NE(b.bitmapIds[0], b.bitmapIds[1]);
        }
    }
    EXPECT_EQ(toggles, (std::set<int>{1018, 1022, 1026}));
}

}  // namespace
