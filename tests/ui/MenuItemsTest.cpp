// The popup menus' items in every recording state, without widgets.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ui/PopupMenus.h"

namespace tw {
namespace {

// One expected row; a separator is written as {0, "", true}.
struct ExpectedItem {
    int command;
    std::string text;
    bool enabled;
};

void ExpectItems(const std::vector<MenuItem>& actual, const std::vector<ExpectedItem>& expected) {
    // A fatal check, because the loop indexes both lists by the expected size and would run past a
    // shorter actual one.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(actual[i].command, expected[i].command);
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_EQ(actual[i].enabled, expected[i].enabled);
        // Checked in both directions: a separator row must be one, and a command row must not be.
        EXPECT_EQ(actual[i].IsSeparator(), expected[i].command == kCmdSeparator);
    }
}

TEST(PopupMenus, ActiveWindowGetsMenu105AndTheIconMenu151) {
    EXPECT_EQ(PopupMenuFor(true), 105);
    EXPECT_EQ(PopupMenuFor(false), 151);
    // An id without a menu gives an empty list, and as the last line shows, no state adds items to
    // it.
    EXPECT_TRUE(PopupMenuTemplate(0).empty());
    EXPECT_TRUE(PopupMenuTemplate(102).empty());
    EXPECT_TRUE(PopupMenuItems(104, RecordingMenuState{true, true, true}).empty());
}

// The recorder's state as the main window shows it through its Record and Pause buttons.
struct StateCase {
    // Also becomes part of the test's name, so it must be unique among the cases and made of
    // letters and digits.
    const char* name;
    RecordingMenuState state;
    std::vector<ExpectedItem> menu151;
};

// Each of the seven states runs through both tests below, which makes fourteen tests.
class PopupMenusInState : public testing::TestWithParam<StateCase> {};

TEST_P(PopupMenusInState, Menu151FollowsTheButtonsAndThePause) {
    ExpectItems(PopupMenuItems(kMenuRecording, GetParam().state), GetParam().menu151);
}

TEST_P(PopupMenusInState, Menu105IsTheSameInEveryState) {
    ExpectItems(PopupMenuItems(kMenuMain, GetParam().state), {
                                                                 {16, "&About", true},
                                                                 {32, "&Help", true},
                                                                 {0, "", true},
                                                                 {48, "&Options", true},
                                                                 {0, "", true},
                                                                 {2, "E&xit", true},
                                                             });
}

// Menu 151 as the buttons make it: which of Record and Pause are enabled, and the Pause
// item's text.
struct Menu151Row {
    // The defaults grey both buttons' items, so a case names only what differs. Menu151({}) leaves
    // just Stop and Exit enabled.
    bool record = false;
    const char* pauseText = "&Pause";
    bool pause = false;
};

// Stop and Exit are enabled whatever the row says. For example, {.record = true} gives an enabled
// Record, a greyed "&Pause" and the same three rows after it.
std::vector<ExpectedItem> Menu151(const Menu151Row& row) {
    return {{1000, "&Record", row.record},
            {1002, row.pauseText, row.pause},
            {1001, "&Stop", true},
            {0, "", true},
            {2, "E&xit", true}};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StateCase. A failing case then prints its state in words instead of raw bytes.
void PrintTo(const StateCase& c, std::ostream* out) {
    *out << c.name << " (paused " << c.state.paused << ", record " << c.state.recordEnabled
         << ", pause " << c.state.pauseEnabled << ")";
}

// The Pause item's text follows only the paused flag and its greying only pauseEnabled, so
// PausedPauseDisabled expects a greyed "&Continue". NoFormat and Stopping share one state and so
// one menu.
INSTANTIATE_TEST_SUITE_P(
    RecordingStates, PopupMenusInState,
    testing::Values(
        StateCase{"NoFormat", {}, Menu151({})},
        StateCase{"Ready", {.recordEnabled = true}, Menu151({.record = true})},
        StateCase{"ReadyPauseEnabled",
                  {.recordEnabled = true, .pauseEnabled = true},
                  Menu151({.record = true, .pause = true})},
        StateCase{"Recording", {.pauseEnabled = true}, Menu151({.pause = true})},
        StateCase{"Paused",
                  {.paused = true, .pauseEnabled = true},
                  Menu151({.pauseText = "&Continue", .pause = true})},
        StateCase{"PausedPauseDisabled", {.paused = true}, Menu151({.pauseText = "&Continue"})},
        StateCase{"Stopping", {}, Menu151({})}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw
