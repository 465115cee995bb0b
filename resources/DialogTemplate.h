#pragma once
// The layouts of the program's dialogs as data: every control with its id, class, text,
// position and size in dialog units, and style bits. A window builds its controls from its
// template and places them with DialogUnits (dialog units -> pixels of the dialog's font).
// Controls without an id of their own (captions, separators) have the id kNoId.
// The tab order is the order of the table. Texts are UTF-8; '&' marks the mnemonic.
// Constant data: any thread may read it.

#include <cstdint>
#include <span>

namespace tw {

enum class ControlClass {
    Label,              // plain static text
    ActiveLabel,        // CActiveLabel: clickable text label
    BitmapButton,       // CBitmapButtonPlus push button
    BitmapToggle,       // CBitmapButtonPlus two-state toggle
    Edit,               // single-line edit field
    PushButton,         // text push button
    DefaultPushButton,  // text push button that is the dialog's default
    ImageStatic,        // CImageStatic: shows one of several pictures
    Oscilloscope,       // COscilloscope
    EtchedLine,         // horizontal separator, no behaviour
    GroupBox,           // framed group with a caption, no behaviour; drawn below the
                        // controls that follow it
    RadioButton,        // automatic radio button; kStyleGroup starts a new group
    CheckBox,           // automatic two-state check box
    DropDownList,       // drop-down list without an edit field; the text holds the initial
                        // entries separated by '\n'; cy is the height of the closed field
    Trackbar,           // horizontal slider; its range is set by the window
};

// Style bits of a control.
enum ControlStyle : std::uint32_t {
    kStyleCenter = 1u << 0,       // text centred horizontally
    kStyleRight = 1u << 1,        // text right-aligned
    kStyleCenterImage = 1u << 2,  // text or image centred vertically
    kStyleNotify = 1u << 3,       // a static that reports clicks
    kStyleTabStop = 1u << 4,      // reachable with Tab
    kStyleMultiLine = 1u << 5,    // text may wrap onto more lines
    kStyleDisabled = 1u << 6,     // starts disabled
    kStyleAutoHScroll = 1u << 7,  // edit field scrolls sideways
    kStyleSunken = 1u << 8,       // sunken border
    kStyleGroup = 1u << 9,        // first control of a group (radio buttons)
    kStyleTicks = 1u << 10,       // trackbar with tick marks
};

// Style bits of the dialog window.
enum DialogStyle : std::uint32_t {
    kDialogCaption = 1u << 0,
    kDialogSystemMenu = 1u << 1,
    kDialogMinimizeBox = 1u << 2,
    kDialogAcceptFiles = 1u << 3,
    kDialogAppWindow = 1u << 4,
};

inline constexpr int kNoId = -1;

struct ControlTemplate {
    int id;
    ControlClass controlClass;
    const char* text;
    int x, y, cx, cy;  // dialog units
    std::uint32_t style;
};

struct DialogTemplate {
    unsigned id;
    int cx, cy;  // dialog units
    const char* fontName;
    int fontPointSize;
    std::uint32_t style;
    std::span<const ControlTemplate> controls;

    // The control with this id, or null (kNoId finds nothing).
    const ControlTemplate* Find(int controlId) const;
};

// The dialog template with this resource number, or null.
const DialogTemplate* FindDialogTemplate(unsigned id);

}  // namespace tw
