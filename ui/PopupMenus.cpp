/*
 * Keeps the two popup menus as constant tables and copies the requested one into items, adjusting
 * the recording menu to the recorder's state. An unknown menu number yields an empty span and
 * hence no items.
 */
#include "ui/PopupMenus.h"

#include <array>

#include "resources/StringTable.h"

namespace tw {
namespace {

constexpr std::array<MenuItemTemplate, 6> kMainMenu{{
    {kCmdAbout, "&About"},
    {kCmdHelp, "&Help"},
    {kCmdSeparator, nullptr},
    {kCmdOptions, "&Options"},
    {kCmdSeparator, nullptr},
    {kCmdExit, "E&xit"},
}};

constexpr std::array<MenuItemTemplate, 5> kRecordingMenu{{
    {kCmdRecord, "&Record"},
    {kCmdPause, "&Pause"},
    {kCmdStop, "&Stop"},
    {kCmdSeparator, nullptr},
    {kCmdExit, "E&xit"},
}};

}  // namespace

std::span<const MenuItemTemplate> PopupMenuTemplate(int menuId) {
    switch (menuId) {
        case kMenuMain:
            // The span refers to a table with static storage, so it stays valid after the return.
            return kMainMenu;
        case kMenuRecording:
            return kRecordingMenu;
        default:
            return {};
    }
}

int PopupMenuFor(bool dialogActive) { return dialogActive ? kMenuMain : kMenuRecording; }

std::vector<MenuItem> PopupMenuItems(int menuId, const RecordingMenuState& state) {
    std::vector<MenuItem> items;
    for (const MenuItemTemplate& t : PopupMenuTemplate(menuId)) {
        MenuItem item;
        item.command = t.command;
        // Separators have a null text, which must not be assigned to a std::string.
        if (t.text != nullptr) item.text = t.text;
        if (menuId == kMenuRecording) {
            if (t.command == kCmdPause) {
                // Overrides the table's text in both states, so changing the wording there has no
                // effect on this item.
                item.text = LoadString(state.paused ? kIdsContinue : kIdsPause);
                item.enabled = state.pauseEnabled;
            } else if (t.command == kCmdRecord) {
                item.enabled = state.recordEnabled;
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace tw
