#pragma once
// CLongMessageDlg: a long text (the command-line usage, for one) in a modal window: an icon at
// the top left (control 1177), the text read-only in a multi-line field with a vertical scroll
// bar (control 1178), and an OK button (control 1). Sized like its dialog template (335 x 194
// dialog units). User-interface thread only.

#include <QDialog>
#include <map>
#include <string>

#include "platform/prompt/MessageBoxes.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tw {

class CLongMessageDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIconId = 1177;
    static constexpr int kTextId = 1178;
    static constexpr int kOkId = 1;

    explicit CLongMessageDlg(QWidget* parent = nullptr);

    // Fills the window: the caption replaces the window title; `icon` picks the picture
    // (Error: stop, Question, Warning: exclamation, Information; None: no picture).
    void SetContent(const std::string& caption, const std::string& text, MsgIcon icon);

    // Fills the window and shows it modally; returns when it is closed (OK or the close box).
    void Show(const std::string& caption, const std::string& text, MsgIcon icon);

    // The control with this number, or nullptr.
    QWidget* Control(int id) const;

private:
    QLabel* icon_;
    QPlainTextEdit* text_;
    QPushButton* ok_;
    std::map<int, QWidget*> controls_;
};

}  // namespace tw
