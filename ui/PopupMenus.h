#pragma once
// The two popup menus of the main window as data, and the rules that decide which one opens
// and how its items read. No widgets here: ui/PopupMenuBuilder turns the items into a QMenu.
//
// Menu 105 opens when the main window is the active window (About, Help, Options, Exit);
// menu 151 otherwise, which is what a right click on the notification icon gives (Record,
// Pause or Continue, Stop, Exit). Record and Pause follow the enabled state of their buttons,
// so a menu never starts what its button would not; Stop and Exit are always available.
//
// Pure functions of their arguments; any thread.

#include <span>
#include <string>
#include <vector>

namespace tw {

inline constexpr int kMenuMain = 105;       // the active window's menu
inline constexpr int kMenuRecording = 151;  // the notification icon's menu

// Commands the menus send (the button ids and the commands of the title-bar additions).
enum PopupCommand : int {
    kCmdSeparator = 0,
    kCmdExit = 2,
    kCmdAbout = 16,
    kCmdHelp = 32,
    kCmdOptions = 48,
    kCmdRecord = 1000,
    kCmdStop = 1001,
    kCmdPause = 1002,
};

// Strings of the Pause item's two texts.
inline constexpr unsigned kIdsContinue = 1126;  // "&Continue"
inline constexpr unsigned kIdsPause = 1127;     // "&Pause"

// One item of a menu resource; a separator has command kCmdSeparator and no text.
struct MenuItemTemplate {
    int command;
    const char* text;  // UTF-8, '&' marks the mnemonic
};

// The items of menu 105 or 151 in their order; empty for any other number.
std::span<const MenuItemTemplate> PopupMenuTemplate(int menuId);

// 105 when the main window is the system's active window, else 151.
int PopupMenuFor(bool dialogActive);

// What menu 151 needs to know of the recorder.
struct RecordingMenuState {
    bool paused = false;         // the recorder is paused: the Pause item reads "&Continue"
    bool recordEnabled = false;  // the Record button is enabled
    bool pauseEnabled = false;   // the Pause button is enabled
};

struct MenuItem {
    int command = kCmdSeparator;
    std::string text;  // empty for a separator
    bool enabled = true;
    bool IsSeparator() const { return command == kCmdSeparator; }
};

// The items of the menu as they are shown for this state. Menu 105 does not depend on it.
std::vector<MenuItem> PopupMenuItems(int menuId, const RecordingMenuState& state);

}  // namespace tw
