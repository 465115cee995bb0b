#pragma once
// The program's MessageBoxes: the Qt message boxes of ui/ (QtMessageBoxes) for questions and
// alerts, and CLongMessageDlg for long texts such as the command-line usage.
//
// Same threading as QtMessageBoxes: construct, Ask(), ShowLongText(), SetParentWindow() and
// destroy on the user-interface thread; Alert() from any thread.

#include <QPointer>

#include "platform/prompt/MessageBoxes.h"
#include "ui/QtMessageBoxes.h"

class QWidget;

namespace tw {

class AppMessageBoxes final : public MessageBoxes {
public:
    explicit AppMessageBoxes(QWidget* parentWindow = nullptr);

    void SetParentWindow(QWidget* parentWindow);

    MsgAnswer Ask(const std::string& caption, const std::string& text, MsgIcon icon,
                  MsgButtons buttons) override;
    void Alert(const std::string& caption, const std::string& text, MsgIcon icon) override;
    // A modal CLongMessageDlg over the parent window.
    void ShowLongText(const std::string& caption, const std::string& text, MsgIcon icon) override;

private:
    QtMessageBoxes boxes_;
    QPointer<QWidget> parentWindow_;  // user-interface thread only
};

}  // namespace tw
