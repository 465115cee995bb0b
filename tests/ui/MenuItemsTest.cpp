// The popup menus' items in every recording state, without widgets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/PopupMenus.h"

namespace tw {
namespace {

// One expected menu line. A separator is written as command 0 with empty text, and it counts as
// enabled.
struct ExpectedItem {
    int command;
    std::string text;
    bool enabled;
};

void ExpectItems(const std::vector<MenuItem>& actual, const std::vector<ExpectedItem>& expected) {
    // A failed ASSERT leaves only this helper, not the calling test, but it keeps the loop from
    // reading past the end of a shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Adds the item's index to every failure message of this round, since the checks below do
        // not name it.
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(actual[i].command, expected[i].command);
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_EQ(actual[i].enabled, expected[i].enabled);
        // Being a separator must follow from the command alone, in both directions.
        EXPECT_EQ(actual[i].IsSeparator(), expected[i].command == kCmdSeparator);
    }
}

TEST(PopupMenus, ActiveWindowGetsMenu105AndTheIconMenu151) {
    EXPECT_EQ(PopupMenuFor(true), 105);
    EXPECT_EQ(PopupMenuFor(false), 151);
    // A number without a menu gives an empty list, whatever the recorder's state, and not an
    // error.
    EXPECT_TRUE(PopupMenuTemplate(0).empty());
    EXPECT_TRUE(PopupMenuTemplate(102).empty());
    EXPECT_TRUE(PopupMenuItems(104, RecordingMenuState{true, true, true}).empty());
}

// The recorder's state as the main window shows it through its Record and Pause buttons.
struct StateCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    RecordingMenuState state;
    std::vector<ExpectedItem> menu151;
};

class PopupMenusInState : public testing::TestWithParam<StateCase> {};

TEST_P(PopupMenusInState, Menu151FollowsTheButtonsAndThePause) {
    ExpectItems(PopupMenuItems(kMenuRecording, GetParam().state), GetParam().menu151);
}

TEST_P(PopupMenusInState, Menu105IsTheSameInEveryState) {
    // One fixed list is compared in each state, which shows that this menu ignores the state.
    ExpectItems(PopupMenuItems(kMenuMain, GetParam().state), {
                                                                 {16, "&About", true},
                                                                 {32, "&Help", true},
                                                                 {0, "", true},
                                                                 {48, "&Options", true},
                                                                 {0, "", true},
                                                                 {2, "E&xit", true},
                                                             });
}

// Only the Record flag, the pause text and the pause flag vary; Stop and Exit stay enabled in each
// case of the table.
std::vector<ExpectedItem> Menu151(bool record, const char* pauseText, bool pause) {
    return {{1000, "&Record", record}, {1002, pauseText, pause}, {1001, "&Stop", true},
            {0, "", true},             {2, "E&xit", true}};
}

// The first flag picks the pause text and the other two do the greying, each independently: {true,
// false, false} gives "Continue", but greyed. NoFormat and Stopping have equal flags and so expect
// equal menus.
INSTANTIATE_TEST_SUITE_P(
    RecordingStates, PopupMenusInState,
    testing::Values(
        StateCase{"NoFormat", {false, false, false}, Menu151(false, "&Pause", false)},
        StateCase{"Ready", {false, true, false}, Menu151(true, "&Pause", false)},
        StateCase{"ReadyPauseEnabled", {false, true, true}, Menu151(true, "&Pause", true)},
        StateCase{"Recording", {false, false, true}, Menu151(false, "&Pause", true)},
        StateCase{"Paused", {true, false, true}, Menu151(false, "&Continue", true)},
        StateCase{"PausedPauseDisabled", {true, false, false}, Menu151(false, "&Continue", false)},
        StateCase{"Stopping", {false, false, false}, Menu151(false, "&Pause", false)}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw
