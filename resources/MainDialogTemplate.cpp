/*
 * Holds the main dialog as constant tables: its controls with their places in dialog units, the
 * window's size, font and style, and the pictures of its bitmap buttons. The control table and the
 * button table are tied together only by control id, so a bitmap button added, removed or
 * renumbered in one has to be changed in the other too. Everything is built at compile time, and
 * the two functions at the end hand out views of it.
 */
#include "resources/MainDialogTemplate.h"

#include "resources/PictureIds.h"

namespace tw {
namespace {

using CC = ControlClass;

// No style bits at all: such a control is neither a tab stop nor reports clicks.
constexpr std::uint32_t kStatic = 0;
// A clickable text needs both bits: one to report clicks, the other to be reached from the
// keyboard.
constexpr std::uint32_t kLink = kStyleNotify | kStyleTabStop;
constexpr std::uint32_t kButton = kStyleTabStop;

// In tab order. The separators are placed between the groups: source and format, file name,
// status, transport buttons.
constexpr ControlTemplate kControls[] = {
    {1034, CC::Label, "Source", 14, 6, 35, 8, kStyleRight},
    {1027, CC::ActiveLabel, "------------------------------", 56, 4, 148, 8, kLink},
    {1025, CC::BitmapButton, "&Mixer", 210, 2, 16, 12, kButton},
    {kNoId, CC::Label, "Format", 7, 22, 41, 10, kStyleRight},
    {1005, CC::ActiveLabel, "choose file format", 56, 17, 142, 16, kLink | kStyleMultiLine},
    {1019, CC::BitmapButton, "&Info", 201, 16, 7, 10, kButton},
    {1023, CC::BitmapButton, "&CFG", 201, 25, 7, 10, kButton},
    {1018, CC::BitmapToggle, "&Fast", 210, 15, 8, 20, kButton},
    {1026, CC::BitmapToggle, "&Wave", 219, 15, 7, 20, kButton},
    {kNoId, CC::Label, "Name", 7, 39, 41, 8, kStyleRight},
    {1009, CC::Edit, "", 53, 36, 156, 14, kStyleTabStop | kStyleAutoHScroll},
    {1008, CC::PushButton, "...", 211, 36, 16, 14, kButton},
    {kNoId, CC::EtchedLine, "", 4, 51, 225, 1, kStatic},
    {kNoId, CC::Label, "Time", 15, 53, 33, 8, kStyleRight},
    {1006, CC::Label, "-", 56, 53, 120, 8, kStatic},
    {kNoId, CC::Label, "Recorded", 13, 64, 35, 8, kStyleRight},
    {1007, CC::Label, "-", 56, 61, 101, 8, kStatic},
    {1021, CC::Label, "-", 56, 69, 53, 8, kStatic},
    {kNoId, CC::Label, "/", 113, 69, 8, 8, kStatic},
    {1020, CC::Label, "-", 120, 69, 60, 8, kStatic},  // up to the level display: "14029:36:41.00"
    {kNoId, CC::Label, "State", 13, 77, 35, 8, kStyleRight},
    {1014, CC::Label, "-", 54, 77, 28, 8, kStyleCenter},
    {1010, CC::Label, "-", 88, 77, 11, 8, kStyleCenter},
    {1017, CC::Label, "-", 100, 77, 22, 8, kStyleCenter},
    {1013, CC::Label, "-", 124, 77, 20, 8, kStyleRight},
    {1004, CC::ImageStatic, "", 148, 78, 8, 7, kStatic},
    {1016, CC::Oscilloscope, "", 181, 58, 45, 22, kStyleNotify | kStyleSunken},
    {kNoId, CC::EtchedLine, "", 4, 86, 225, 1, kStatic},
    {1022, CC::BitmapToggle, "BR", 7, 89, 19, 14, kButton},
    {1000, CC::BitmapButton, "&Record", 33, 89, 19, 14, kButton},
    {1002, CC::BitmapButton, "P&ause", 54, 89, 19, 14, kButton},
    {1001, CC::BitmapButton, "&Stop", 75, 89, 19, 14, kButton},
    {1024, CC::BitmapButton, "&Play", 100, 89, 19, 14, kButton},
    {1015, CC::Label, "-", 136, 91, 49, 8, kStyleCenter},
    {2, CC::DefaultPushButton, "E&xit", 189, 89, 38, 14, kButton},
};

// The size has to enclose the controls: the separators end at x = 4 + 225 = 229 of 233, the bottom
// row at y = 89 + 14 = 103 of 106. With base units of 6 and 13 pixels the dialog becomes 350 x 172
// pixels.
constexpr DialogTemplate kTemplate = {
    kMainDialogId,
    233,
    106,
    "MS Sans Serif",
    8,
    kDialogCaption | kDialogSystemMenu | kDialogMinimizeBox | kDialogAcceptFiles | kDialogAppWindow,
    kControls};

// Fills the same eight slots as Toggle, which go in pairs of unchecked and checked. A push button
// has no checked pictures, so both slots of a pair get the same one.
constexpr std::array<int, 8> PushButton(int base) {
    using namespace picture;
    return {base + kButtonNormal,
            base + kButtonNormal,
            base + kButtonPressed,
            base + kButtonPressed,
            0,
            0,
            base + kButtonDisabled,
            base + kButtonDisabled};
}

// The slots are ordered by state, and within a state unchecked comes before checked: index 2 is
// pressed, index 3 pressed and checked. The third pair is 0 rather than an offset from base, so it
// names no picture of this button's set.
constexpr std::array<int, 8> Toggle(int base) {
    using namespace picture;
    return {base + kButtonNormal,
            base + kButtonNormalChecked,
            base + kButtonPressed,
            base + kButtonPressedChecked,
            0,
            0,
            base + kButtonDisabled,
            base + kButtonDisabledChecked};
}

// One entry for each BitmapButton and BitmapToggle in kControls. The flag is true exactly for the
// toggles and has to agree with the choice of Toggle or PushButton in the same row, since only
// Toggle supplies separate checked pictures.
constexpr BitmapButtonBinding kButtons[] = {
    {1025, false, 3, 3, PushButton(picture::kMixerButton)},
    {1019, false, 2, 2, PushButton(picture::kInfoButton)},
    {1023, false, 2, 2, PushButton(picture::kConfigButton)},
    {1018, true, 2, 2, Toggle(picture::kFastToggle)},
    {1026, true, 2, 2, Toggle(picture::kWaveToggle)},
    {1022, true, 3, 3, Toggle(picture::kBufferModeToggle)},
    {1000, false, 3, 3, PushButton(picture::kRecordButton)},
    {1002, false, 3, 3, PushButton(picture::kPauseButton)},
    {1001, false, 3, 3, PushButton(picture::kStopButton)},
    {1024, false, 3, 3, PushButton(picture::kPlayButton)},
};

}  // namespace

// The template and the control table it points to have static storage, so the reference stays
// valid for the whole run and the caller frees nothing.
const DialogTemplate& MainDialogTemplate() { return kTemplate; }

// The span views the static table without copying it and takes its length from the array, so a new
// row needs no count changed.
std::span<const BitmapButtonBinding> MainDialogBitmapButtons() { return kButtons; }

}  // namespace tw
