/*
 * Passes questions and alerts on to the wrapped Qt boxes and builds a new CLongMessageDlg for each
 * long text.
 */
#include "app/AppMessageBoxes.h"

#include "app/CLongMessageDlg.h"

namespace tw {

AppMessageBoxes::AppMessageBoxes(QWidget* parentWindow)
    : boxes_(parentWindow), parentWindow_(parentWindow) {}

void AppMessageBoxes::SetParentWindow(QWidget* parentWindow) {
    // The parent is held twice, here for ShowLongText and inside boxes_ for the other calls, so
    // both must change together.
    parentWindow_ = parentWindow;
    boxes_.SetParentWindow(parentWindow);
}

MsgAnswer AppMessageBoxes::Ask(const std::string& caption, const std::string& text, MsgIcon icon,
                               MsgButtons buttons) {
    return boxes_.Ask(caption, text, icon, buttons);
}

void AppMessageBoxes::Alert(const std::string& caption, const std::string& text, MsgIcon icon) {
    boxes_.Alert(caption, text, icon);
}

void AppMessageBoxes::ShowLongText(const std::string& caption, const std::string& text,
                                   MsgIcon icon) {
    // data() is null once the parent window has been destroyed; the dialog then opens without a
    // parent.
    CLongMessageDlg dialog(parentWindow_.data());
    dialog.Show(caption, text, icon);
}

}  // namespace tw
