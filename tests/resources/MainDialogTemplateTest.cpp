#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "resources/MainDialogTemplate.h"
#include "resources/OptionsPageTemplates.h"
#include "resources/PictureIds.h"

using namespace tw;

namespace {

TEST(MainDialogTemplate, IsFoundByNumberWithItsSizeAndFont) {
    const DialogTemplate* t = FindDialogTemplate(102);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, &MainDialogTemplate());
    EXPECT_EQ(t->cx, 233);
    EXPECT_EQ(t->cy, 106);
    EXPECT_EQ(t->fontPointSize, 8);
    EXPECT_TRUE(t->style & kDialogMinimizeBox);
    EXPECT_TRUE(t->style & kDialogAcceptFiles);
    EXPECT_EQ(FindDialogTemplate(4242), nullptr);
}

// Every control the main window looks up by id is there, with the class and text it expects.
TEST(MainDialogTemplate, EveryIdTheWindowUsesIsPresentWithItsClassAndText) {
    const DialogTemplate& t = MainDialogTemplate();
    struct Expected {
        int id;
        ControlClass cls;
        const char* text;  // null: any text
    };
    const Expected table[] = {
        {1034, ControlClass::Label, "Source"},
        {1027, ControlClass::ActiveLabel, nullptr},
        {1025, ControlClass::BitmapButton, "&Mixer"},
        {1005, ControlClass::ActiveLabel, "choose file format"},
        {1019, ControlClass::BitmapButton, "&Info"},
        {1023, ControlClass::BitmapButton, "&CFG"},
        {1018, ControlClass::BitmapToggle, "&Fast"},
        {1026, ControlClass::BitmapToggle, "&Wave"},
        {1009, ControlClass::Edit, ""},
        {1008, ControlClass::PushButton, "..."},
        {1006, ControlClass::Label, "-"},
        {1007, ControlClass::Label, "-"},
        {1021, ControlClass::Label, "-"},
        {1020, ControlClass::Label, "-"},
        {1014, ControlClass::Label, "-"},
        {1010, ControlClass::Label, "-"},
        {1017, ControlClass::Label, "-"},
        {1013, ControlClass::Label, "-"},
        {1004, ControlClass::ImageStatic, ""},
        {1016, ControlClass::Oscilloscope, ""},
        {1022, ControlClass::BitmapToggle, "BR"},
        {1000, ControlClass::BitmapButton, "&Record"},
        {1002, ControlClass::BitmapButton, "P&ause"},
        {1001, ControlClass::BitmapButton, "&Stop"},
        {1024, ControlClass::BitmapButton, "&Play"},
        {1015, ControlClass::Label, "-"},
        {2, ControlClass::DefaultPushButton, "E&xit"},
    };
    std::set<int> expected;
    for (const Expected& e : table) {
        expected.insert(e.id);
        const ControlTemplate* c = t.Find(e.id);
        ASSERT_NE(c, nullptr) << e.id;
        EXPECT_EQ(c->controlClass, e.cls) << e.id;
        if (e.text) {
            EXPECT_STREQ(c->text, e.text) << e.id;
        }
    }
    // And nothing else with an id: the window would not know it.
    for (const ControlTemplate& c : t.controls) {
        if (c.id != kNoId) {
            EXPECT_TRUE(expected.count(c.id)) << "unexpected control " << c.id;
        }
    }
    EXPECT_EQ(std::string(t.Find(1027)->text).find_first_not_of('-'), std::string::npos);
    EXPECT_TRUE(t.Find(1014)->style & kStyleCenter);
    EXPECT_TRUE(t.Find(1013)->style & kStyleRight);
    EXPECT_TRUE(t.Find(1005)->style & kStyleMultiLine);
    EXPECT_EQ(t.Find(kNoId), nullptr);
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
        if (b.toggle) {
            toggles.insert(b.controlId);
            EXPECT_NE(b.bitmapIds[0], b.bitmapIds[1]);
        }
    }
    EXPECT_EQ(toggles, (std::set<int>{1018, 1022, 1026}));
}

// Geometry that holds for every dialog: controls of some size, inside the dialog, unique ids,
// and no control on top of another (a group box frames others and may hold them). Neighbours
// may share their edge unit: the layouts are pixel layouts rounded to dialog units, and the
// main window's Info and CFG buttons and its "/" between the two times do.
class EveryDialogTemplate : public testing::TestWithParam<unsigned> {};

bool Overlap(const ControlTemplate& a, const ControlTemplate& b) {
    const int across = std::min(a.x + a.cx, b.x + b.cx) - std::max(a.x, b.x);
    const int down = std::min(a.y + a.cy, b.y + b.cy) - std::max(a.y, b.y);
    return across > 1 && down > 1;
}

TEST_P(EveryDialogTemplate, ControlsLieInsideWithUniqueIdsAndNoneOverlaps) {
    const DialogTemplate* t = FindDialogTemplate(GetParam());
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->controls.empty());
    std::set<int> ids;
    for (const ControlTemplate& c : t->controls) {
        if (c.id != kNoId) {
            EXPECT_TRUE(ids.insert(c.id).second) << "duplicate " << c.id;
        }
        EXPECT_GT(c.cx, 0) << c.id;
        EXPECT_GT(c.cy, 0) << c.id;
        EXPECT_GE(c.x, 0) << c.id;
        EXPECT_GE(c.y, 0) << c.id;
        EXPECT_LE(c.x + c.cx, t->cx) << c.id;
        EXPECT_LE(c.y + c.cy, t->cy) << c.id;
    }
    for (std::size_t i = 0; i < t->controls.size(); ++i) {
        const ControlTemplate& a = t->controls[i];
        for (std::size_t j = i + 1; j < t->controls.size(); ++j) {
            const ControlTemplate& b = t->controls[j];
            if (a.controlClass == ControlClass::GroupBox ||
                b.controlClass == ControlClass::GroupBox) {
                continue;
            }
            EXPECT_FALSE(Overlap(a, b)) << "controls " << a.id << " (" << a.x << "," << a.y << " "
                                        << a.cx << "x" << a.cy << ") and " << b.id << " (" << b.x
                                        << "," << b.y << " " << b.cx << "x" << b.cy << ") overlap";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, EveryDialogTemplate,
                         testing::Values(102u, kUserInterfacePageId, kFilePageId, kMiscPageId,
                                         kAdvancedPageId),
                         [](const testing::TestParamInfo<unsigned>& info) {
                             return "Dialog" + std::to_string(info.param);
                         });

}  // namespace
