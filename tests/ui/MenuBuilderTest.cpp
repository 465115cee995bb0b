// The QMenu built from a popup menu's items, and the main window base's menu choice.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "ui/CTrayIconDialog.h"
#include "ui/PopupMenuBuilder.h"

namespace tw {
namespace {

// The values of one menu action that the tests compare, copied out so they can be read by index.
struct ActionView {
    bool separator;
    QString text;
    int command;
    bool enabled;
};

std::vector<ActionView> Actions(const QMenu& menu) {
    std::vector<ActionView> out;
    // Menu order is kept. A separator gets command 0 instead of whatever its data holds.
    for (const QAction* a : menu.actions())
        out.push_back({a->isSeparator(), a->text(), a->isSeparator() ? 0 : a->data().toInt(),
                       a->isEnabled()});
    return out;
}

TEST(PopupMenuBuilder, ActionsCarryTextCommandAndGreying) {
    QWidget owner;
    // The state's values are paused, record enabled and pause enabled, in that order. Paused turns
    // the second item into "&Continue", and the false greys Record.
    const auto menu = BuildPopupMenu(
        PopupMenuItems(kMenuRecording, RecordingMenuState{true, false, true}), &owner);
    const auto actions = Actions(*menu);
    ASSERT_EQ(actions.size(), 5u);
    EXPECT_EQ(actions[0].text, "&Record");
    EXPECT_EQ(actions[0].command, 1000);
    EXPECT_FALSE(actions[0].enabled);
    EXPECT_EQ(actions[1].text, "&Continue");
    EXPECT_EQ(actions[1].command, 1002);
    EXPECT_TRUE(actions[1].enabled);
    EXPECT_EQ(actions[2].text, "&Stop");
    EXPECT_EQ(actions[2].command, 1001);
    EXPECT_TRUE(actions[2].enabled);
    EXPECT_TRUE(actions[3].separator);
    EXPECT_EQ(actions[4].text, "E&xit");
    EXPECT_EQ(actions[4].command, 2);
    EXPECT_EQ(menu->parentWidget(), &owner);
}

// A window that reports a fixed recorder state for menu 151.
class StateDialog : public CTrayIconDialog {
public:
    // Set this before building a menu: the override below hands it over at the time of the call.
    RecordingMenuState state;

protected:
    RecordingMenuState PopupMenuState() const override { return state; }
};

TEST(PopupMenuBuilder, DialogBuildsTheMenuOfItsStateOwnedByItsTopLevelWindow) {
    StateDialog dialog;
    dialog.state = RecordingMenuState{false, true, false};
    QWidget inner(&dialog);

    // True asks for the active window's menu, 105. Its separators sit at indexes 2 and 4, so
    // Options (48) is at 3 and Exit (2) at 5.
    const auto active = dialog.BuildPopupMenu(true);
    const auto activeActions = Actions(*active);
    ASSERT_EQ(activeActions.size(), 6u);
    EXPECT_EQ(activeActions[0].command, 16);
    EXPECT_EQ(activeActions[1].command, 32);
    EXPECT_EQ(activeActions[3].command, 48);
    EXPECT_EQ(activeActions[5].command, 2);

    // False asks for menu 151, which does depend on the state: here not paused, Record enabled,
    // Pause disabled.
    const auto inactive = dialog.BuildPopupMenu(false);
    const auto actions = Actions(*inactive);
    ASSERT_EQ(actions.size(), 5u);
    EXPECT_TRUE(actions[0].enabled);       // Record button enabled
    EXPECT_EQ(actions[1].text, "&Pause");  // not paused
    EXPECT_FALSE(actions[1].enabled);      // Pause button disabled
    EXPECT_EQ(inactive->parentWidget(), &dialog);
}

}  // namespace
}  // namespace tw
