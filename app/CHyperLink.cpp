#include "app/CHyperLink.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/prompt/MessageBoxes.h"
#include "platform/shell/Shell.h"
#include "resources/StringTable.h"

namespace tw {

const QColor CHyperLink::kVisitedTextColour(128, 0, 128);
const char* const CHyperLink::kFallbackBrowser = "x-www-browser";

CHyperLink::CHyperLink(Shell& shell, MessageBoxes& boxes, QWidget* parent)
    : CActiveLabel(parent), shell_(shell), boxes_(boxes) {
    CActiveLabel::SetStyle(0, kUnderline | kSizeToText, false);
    Attach();
    RefreshLinkColour();
}

void CHyperLink::SetTarget(const std::string& target) {
    target_ = target;
    setToolTip(QString::fromStdString(target_));
    if (text().isEmpty()) ShowText(target_);
}

void CHyperLink::SetText(const std::string& text) {
    ShowText(text);
    if (target_.empty() && !text.empty()) SetTarget(text);
}

void CHyperLink::ShowText(const std::string& text) {
    // Not CActiveLabel::SetText: its hide and show would leave a link that is set up before
    // its window is shown hidden for good.
    setText(QString::fromStdString(text));
    SizeToText();
}

int CHyperLink::SetStyle(unsigned remove, unsigned add, bool redraw) {
    const int result = CActiveLabel::SetStyle(remove, add, redraw);
    if (redraw) RefreshLinkColour();
    return result;
}

QColor CHyperLink::TextColour() const {
    if (PointerInside() && (Style() & kHoverColour)) return kHoverTextColour;
    if (IsFocused() && !(Style() & kNoFocusColour)) return kFocusTextColour;
    if (visited_) return kVisitedTextColour;
    return kNormalTextColour;
}

std::string CHyperLink::OpenFailureReason(int errorCode) {
    switch (errorCode) {
        case 0:
            return "The operating system is out\nof memory or resources.";
        case 2:
            return "The specified file was not found.";
        case 3:
            return "The specified path was not found.";
        case 5:
            return "The operating system denied\naccess to the specified file.";
        case 8:
            return "There was not enough memory to complete the operation.";
        case 11:
            return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
        case 26:
            return "A sharing violation occurred. ";
        case 27:
            return "The filename association is\nincomplete or invalid.";
        case 28:
            return "The DDE transaction could not\nbe completed because the request timed out.";
        case 29:
            return "The DDE transaction failed.";
        case 30:
            return "The DDE transaction could not\nbe completed because other DDE transactions\n"
                   "were being processed.";
        case 31:
            return "No web browser could be started\nto open this link.";
        case 32:
            return "The specified dynamic-link library was not found.";
        default:
            return "Unknown Error (" + std::to_string(errorCode) + ") occurred.";
    }
}

bool CHyperLink::Open() {
    const ShellResult first = shell_.Open(target_);
    bool opened = first.ok;
    // The desktop could not open it: try the system's web browser, with the target as its
    // only argument (never through a shell).
    if (!opened) opened = shell_.Start(kFallbackBrowser, {target_}).ok;
    if (!opened) {
        QApplication::beep();
        boxes_.Ask(LoadString(1), "Can't open link:\n\n" + OpenFailureReason(first.errorCode),
                   MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    visited_ = true;
    RefreshLinkColour();
    return true;
}

bool CHyperLink::event(QEvent* event) {
    const bool handled = CActiveLabel::event(event);
    // The label repaints itself in its own colours on pointer, focus and enable changes;
    // the visited colour goes over them before anything is painted.
    if (event->type() != QEvent::Paint) RefreshLinkColour();
    return handled;
}

void CHyperLink::mousePressEvent(QMouseEvent* event) {
    // The label takes the focus and reports the press as its click.
    CActiveLabel::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    if (Style() & kOpenOnPress) {
        pressed_ = false;
        Open();
    } else {
        pressed_ = true;
    }
}

void CHyperLink::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        event->accept();
        Open();
        return;
    }
    CActiveLabel::keyPressEvent(event);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    CActiveLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const bool wasPressed = pressed_;
    pressed_ = false;
    // A release away from the link is no click, as with a button.
    if (wasPressed && rect().contains(event->position().toPoint())) Open();
}

void CHyperLink::RefreshLinkColour() {
    QPalette p = palette();
    const QColor colour = TextColour();
    if (p.color(QPalette::Active, QPalette::WindowText) == colour &&
        p.color(QPalette::Inactive, QPalette::WindowText) == colour)
        return;
    p.setColor(QPalette::Active, QPalette::WindowText, colour);
    p.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    setPalette(p);
    update();
}

}  // namespace tw
