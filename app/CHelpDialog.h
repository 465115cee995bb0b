#pragma once
// The Help window (template 134, "Help"): the help text followed by the command-line usage,
// read-only and scrollable. Only one is open at a time in the whole program: ShowHelp() while
// one is open (F1 pressed inside it, for one) returns at once.
// Modal; user-interface thread only.

#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace tw {

class CHelpDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 134;
    static constexpr int kTextId = 1143;

    explicit CHelpDialog(QWidget* parent = nullptr);

    // Text resource 138 followed directly by text resource 137.
    static std::string HelpText();

    // Runs a Help window modally, without owner, unless one is open already; then it returns
    // Rejected at once. Returns the window's result otherwise.
    static int ShowHelp();
    static bool IsOpen();

    QPlainTextEdit* TextControl() const { return text_; }

private:
    QPlainTextEdit* text_ = nullptr;
};

}  // namespace tw
