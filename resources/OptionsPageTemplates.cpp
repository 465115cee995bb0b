/*
 * Holds the layouts and captions of the options pages as constant tables and finds them by page
 * number. Each page has an array of controls giving number, class, text, position, size and style,
 * and kPages joins that array with the page number, the common page size, the font and the
 * caption. Both public functions search kPages through FindPage, so a page's layout and caption
 * come from the same row. Nothing is built or changed by a call, so the functions can be called in
 * any order and as often as needed.
 */
#include "resources/OptionsPageTemplates.h"

namespace tw {
namespace {

using CC = ControlClass;

// The group boxes start at x 7 and are 198 wide, so they end at 205 and leave the same margin of 7
// on the right.
constexpr int kPageWidth = 212;
constexpr int kPageHeight = 194;
constexpr std::uint32_t kTab = kStyleTabStop;

// The Default button sits at the same place on every page.
constexpr ControlTemplate kDefaultButton = {1135, CC::PushButton, "Default", 155, 175, 50, 14,
                                            kTab};

// The radio group runs from 1160, which has kStyleGroup, up to 1157, where the next group starts;
// without that second flag the check box would fall into the radio group. The "Recording" heading
// stands near the end of the list, but its y of 102 puts it above the check boxes at 114 and 128.
constexpr ControlTemplate kUserInterface[] = {
    {kNoId, CC::GroupBox, "Show Tapewise in", 7, 5, 198, 52, 0},
    {1160, CC::RadioButton, "Taskbar", 16, 17, 180, 10, kTab | kStyleGroup},
    {1159, CC::RadioButton, "System tray", 16, 29, 180, 10, 0},
    {1158, CC::RadioButton, "Taskbar and system tray", 16, 41, 180, 10, 0},
    {1157, CC::CheckBox, "Use tooltips", 10, 64, 190, 10, kTab | kStyleGroup},
    {1161, CC::CheckBox, "System tray icon flashing during recording", 10, 78, 190, 18,
     kTab | kStyleMultiLine},
    {1171, CC::CheckBox, "Ask if delete existing file", 16, 114, 184, 10, kTab},
    {1030, CC::CheckBox, "Show free disk space.", 16, 128, 184, 10, kTab},
    {kNoId, CC::Label, "Recording", 10, 102, 80, 8, 0},
    kDefaultButton,
};

// Line breaks in the drop-down's text separate its entries. The long note at the bottom is 144
// wide, so it ends at x 151 and clears the Default button, which starts at 155. Label 1165 has a
// number, unlike the fixed labels, because its text is empty here.
constexpr ControlTemplate kFile[] = {
    {kNoId, CC::GroupBox, "File splitting", 7, 5, 198, 46, 0},
    {kNoId, CC::Label, "Size:", 14, 20, 22, 8, 0},
    {1016, CC::Edit, "", 38, 18, 50, 12, kTab | kStyleAutoHScroll | kStyleGroup},
    {1015, CC::DropDownList, "Bytes\nKB\nMB\nGB\nTB", 92, 18, 44, 12, kTab},
    {kNoId, CC::Label, "Size = 0 -> file splitting disabled", 14, 36, 184, 8, 0},
    {kNoId, CC::GroupBox, "Time in output file name", 7, 55, 198, 62, 0},
    {1166, CC::CheckBox, "Date fields order from system", 14, 67, 184, 10, kTab | kStyleGroup},
    {kNoId, CC::Label, "Date separator", 14, 83, 52, 8, 0},
    {1164, CC::Edit, "", 68, 81, 24, 12, kTab | kStyleAutoHScroll},
    {kNoId, CC::Label, "Time separator", 104, 83, 52, 8, 0},
    {1163, CC::Edit, "", 158, 81, 24, 12, kTab | kStyleAutoHScroll},
    {kNoId, CC::Label, "Example:", 14, 101, 34, 8, 0},
    {1165, CC::Label, "", 50, 101, 148, 8, kStyleCenter},
    {kNoId, CC::Label, "Close file interval", 7, 124, 64, 8, 0},
    {1014, CC::Edit, "", 72, 122, 36, 12, kTab | kStyleRight | kStyleAutoHScroll | kStyleGroup},
    {kNoId, CC::Label, "seconds", 112, 124, 40, 8, 0},
    {kNoId, CC::Label,
     "Keeps recorded audio data from being lost, for example when the PC is reset.\n"
     "     Time = 0 -> auto close disabled",
     7, 138, 144, 34, kStyleMultiLine},
    kDefaultButton,
};

// The flag on 1151 ends the radio group of 1137 and 1138.
constexpr ControlTemplate kMisc[] = {
    {kNoId, CC::GroupBox, "Show audio formats", 7, 3, 198, 38, 0},
    {1137, CC::RadioButton, "All", 16, 14, 180, 10, kTab | kStyleGroup},
    {1138, CC::RadioButton, "Only supported for recording", 16, 27, 180, 10, 0},
    {1151, CC::CheckBox,
     "Fast (Quick) - faster but with worse quality (not supported by all codecs/formats)", 10, 45,
     195, 18, kTab | kStyleMultiLine | kStyleGroup},
    {kNoId, CC::Label, "Time in mode \"remember last few seconds in buffer\"", 7, 66, 198, 8,
     kStyleCenter},
    {1184, CC::Trackbar, "", 10, 75, 192, 16, kTab | kStyleTicks},
    // The slider's value (filled in by the page).
    {1186, CC::Label, "", 10, 92, 80, 8, 0},
    {kNoId, CC::GroupBox, "Audio input", 7, 102, 198, 26, 0},
    {1185, CC::DropDownList, "", 14, 112, 184, 12, kTab},
    {kNoId, CC::GroupBox, "Mixer", 7, 130, 198, 24, 0},
    {kNoId, CC::Label, "Path", 14, 141, 18, 8, 0},
    {1033, CC::Edit, "", 34, 139, 86, 12, kTab | kStyleAutoHScroll},
    {kNoId, CC::Label, "Parameters", 122, 141, 40, 8, kStyleRight},
    {1032, CC::Edit, "", 164, 139, 34, 12, kTab | kStyleAutoHScroll},
    kDefaultButton,
};

// The three thread sliders share x 72 and width 126, so the one scale text at y 109 serves them
// all. Runs of spaces put the scale words under the slider positions, so a change of font, width
// or wording shifts them.
constexpr ControlTemplate kAdvanced[] = {
    {kNoId, CC::GroupBox, "Priorities", 7, 3, 198, 122, 0},
    {kNoId, CC::Label, "Process (application)", 14, 14, 184, 8, 0},
    {1134, CC::Trackbar, "", 14, 23, 184, 16, kTab | kStyleTicks},
    {kNoId, CC::Label, "Low(idle)           Normal           High", 14, 40, 184, 8, 0},
    {kNoId, CC::Label, "Threads", 14, 54, 60, 8, 0},
    {kNoId, CC::Label, "Recording", 20, 66, 50, 8, 0},
    {1131, CC::Trackbar, "", 72, 64, 126, 12, kTab},
    {kNoId, CC::Label, "Conversion", 20, 80, 50, 8, 0},
    {1132, CC::Trackbar, "", 72, 78, 126, 12, kTab},
    {kNoId, CC::Label, "User interface", 20, 94, 50, 8, 0},
    {1133, CC::Trackbar, "", 72, 92, 126, 16, kTab | kStyleTicks},
    {kNoId, CC::Label, "Normal          Higher        Highest", 72, 109, 126, 8, 0},
    {kNoId, CC::Label, "Buffers count\n(1 second = 1 buffer)", 7, 129, 198, 18, kStyleMultiLine},
    {1136, CC::Trackbar, "", 14, 148, 184, 16, kTab | kStyleTicks},
    {kNoId, CC::Label, "1                     5                        10", 14, 165, 138, 8, 0},
    kDefaultButton,
};

// Pairs a template with its caption, which is kept outside the dialog data.
struct Page {
    DialogTemplate dialog;
    const char* title;
};

constexpr std::uint32_t kPageStyle = 0;

// A new page needs a number in the header and a row here; a number without a row is treated as
// unknown.
const Page kPages[] = {
    {{kUserInterfacePageId, kPageWidth, kPageHeight, "MS Sans Serif", 8, kPageStyle,
      kUserInterface},
     "User interface"},
    {{kFilePageId, kPageWidth, kPageHeight, "MS Sans Serif", 8, kPageStyle, kFile}, "File"},
    {{kMiscPageId, kPageWidth, kPageHeight, "MS Sans Serif", 8, kPageStyle, kMisc}, "Misc"},
    {{kAdvancedPageId, kPageWidth, kPageHeight, "MS Sans Serif", 8, kPageStyle, kAdvanced},
     "Advanced"},
};

// Compares the rows in order: 165 fails on the first row (107) and matches the second. The result
// points into kPages, so it stays valid for the whole run and must not be freed.
const Page* FindPage(unsigned id) {
    for (const Page& page : kPages) {
        if (page.dialog.id == id) {
            return &page;
        }
    }
    return nullptr;
}

}  // namespace

// Points at the template inside the row, so the caller borrows it and has to check for null.
const DialogTemplate* FindOptionsPageTemplate(unsigned id) {
    const Page* page = FindPage(id);
    return page ? &page->dialog : nullptr;
}

// Unlike the template lookup, this never returns null, so the result can be used as text without a
// check.
const char* OptionsPageTitle(unsigned id) {
    const Page* page = FindPage(id);
    return page ? page->title : "";
}

}  // namespace tw
