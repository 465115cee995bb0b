#pragma once
// Dialog template 102, the main window, and the bitmaps of its ten bitmap buttons.
// Constant data: any thread may read it.

#include <array>
#include <span>

#include "resources/DialogTemplate.h"

namespace tw {

inline constexpr unsigned kMainDialogId = 102;

const DialogTemplate& MainDialogTemplate();

// Which pictures a bitmap button of the main window is drawn from, in the order
// normal, normal checked, pressed, pressed checked, focused, focused checked, disabled,
// disabled checked (0: none; the focused pair is left out so that the focus rectangle is
// drawn at focusInsetX/Y from the edges).
struct BitmapButtonBinding {
    int controlId;
    bool toggle;
    int focusInsetX;
    int focusInsetY;
    std::array<int, 8> bitmapIds;
};

std::span<const BitmapButtonBinding> MainDialogBitmapButtons();

}  // namespace tw
