/*
 * A label that opens its target and shows its state by colour. Mouse and key handlers keep the
 * pointer, focus and press flags and lead to Open, which tries the desktop shell, then a browser,
 * and either marks the link visited or reports the failure. ApplyColour has to follow a change of
 * the pointer, focus or visited flag, because the colour is stored in the palette and not worked
 * out while painting. Font changes come back through changeEvent, which restores the underline and
 * refits the label to its text.
 */
#include "app/HyperLink.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/prompt/MessageBoxes.h"
#include "platform/shell/Shell.h"
#include "resources/StringTable.h"

namespace tw {

const QColor CHyperLink::kNormalColour(0, 0, 255);
const QColor CHyperLink::kFocusColour(0, 0, 128);
const QColor CHyperLink::kHoverColour(255, 0, 0);
const QColor CHyperLink::kVisitedColour(128, 0, 128);
const char* const CHyperLink::kFallbackBrowser = "x-www-browser";

CHyperLink::CHyperLink(Shell& shell, MessageBoxes& boxes, QWidget* parent)
    : QLabel(parent), shell_(shell), boxes_(boxes) {
    setFocusPolicy(Qt::ClickFocus);
    // Plain text keeps markup characters in a text or target from being interpreted.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAttribute(Qt::WA_Hover);
    ApplyFont();
    ApplyColour();
    if (!(style_ & kNormalCursor)) setCursor(Qt::PointingHandCursor);
}

void CHyperLink::SetTarget(const std::string& target) {
    target_ = target;
    setToolTip(QString::fromStdString(target_));
    // No endless exchange with SetText: target_ is already set here, and an empty target passes on
    // an empty text, which SetText does not hand back.
    if (text().isEmpty()) SetText(target_);
}

void CHyperLink::SetText(const std::string& text) {
    setText(QString::fromStdString(text));
    if (target_.empty() && !text.empty()) SetTarget(text);
    SizeToText();
}

int CHyperLink::SetStyle(unsigned remove, unsigned add, bool redraw) {
    const unsigned old = style_;
    // Bits are removed first, so a bit in both masks ends up set: style 21 with remove 1 and add 3
    // becomes 23.
    style_ = (style_ & ~remove) | add;
    if (redraw) {
        if ((old ^ style_) & kUnderline) ApplyFont();
        // Only turning the bit on refits the label; turning it off leaves the geometry as it is.
        if ((style_ & kSizeToText) && !(old & kSizeToText)) SizeToText();
        if ((old ^ style_) & kNormalCursor) {
            if (style_ & kNormalCursor)
                unsetCursor();
            else
                setCursor(Qt::PointingHandCursor);
        }
        ApplyColour();
    }
    // Keyboard focus is taken only when asked for.
    setFocusPolicy((style_ & kFocusOnClick) ? Qt::ClickFocus : Qt::NoFocus);
    return (remove & add) != 0 ? 0 : 1;
}

// The order of the tests is the precedence: by default a visited link with the focus is navy, and
// turns purple once the focus goes.
QColor CHyperLink::TextColour() const {
    if (pointerInside_ && (style_ & kHoverHighlight)) return kHoverColour;
    if (focused_ && !(style_ & kNoFocusColour)) return kFocusColour;
    if (visited_) return kVisitedColour;
    return kNormalColour;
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
            return "There is no application associated\nwith the given filename extension.";
        case 32:
            return "The specified dynamic-link library was not found.";
        default:
            // A number without a case of its own is put into the text: 7 gives "Unknown Error (7)
            // occurred."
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
        // The reason comes from the first attempt, the shell's; the error of the fallback is not
        // shown.
        boxes_.Ask(LoadString(1), "Can't open link:\n\n" + OpenFailureReason(first.errorCode),
                   MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    visited_ = true;
    ApplyColour();
    return true;
}

void CHyperLink::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
    if (style_ & kFocusOnClick) setFocus(Qt::MouseFocusReason);
    focused_ = true;
    ApplyColour();
    pressed_ = true;
    event->accept();
    if (style_ & kOpenOnPress) {
        // Cleared before Open, which may show a message box, so that the release of this press
        // finds nothing pending.
        pressed_ = false;
        Open();
    }
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QLabel::mouseReleaseEvent(event);
    event->accept();
    // The flag is copied and cleared before Open runs; a release without a left press on the label
    // opens nothing.
    const bool wasPressed = pressed_;
    pressed_ = false;
    // A release away from the label is no click, as with a button.
    if (wasPressed && !(style_ & kOpenOnPress) && rect().contains(event->position().toPoint()))
        Open();
}

void CHyperLink::keyPressEvent(QKeyEvent* event) {
    // A held space bar repeats its key press; only the first one opens the link.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        event->accept();
        focused_ = true;
        ApplyColour();
        Open();
        return;
    }
    QLabel::keyPressEvent(event);
}

void CHyperLink::enterEvent(QEnterEvent* event) {
    pointerInside_ = true;
    ApplyColour();
    QLabel::enterEvent(event);
}

void CHyperLink::leaveEvent(QEvent* event) {
    pointerInside_ = false;
    ApplyColour();
    QLabel::leaveEvent(event);
}

void CHyperLink::focusInEvent(QFocusEvent* event) {
    focused_ = true;
    ApplyColour();
    QLabel::focusInEvent(event);
}

void CHyperLink::focusOutEvent(QFocusEvent* event) {
    pointerInside_ = false;
    focused_ = false;
    ApplyColour();
    QLabel::focusOutEvent(event);
}

void CHyperLink::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // Keep the underline of style bit 1 over a font set from outside.
        QFont f = font();
        // setFont raises another FontChange; testing for a difference first ends the recursion at
        // the second pass.
        if (f.underline() != bool(style_ & kUnderline)) {
            f.setUnderline(style_ & kUnderline);
            setFont(f);
        }
        SizeToText();
    }
    QLabel::changeEvent(event);
}

void CHyperLink::ApplyFont() {
    QFont f = font();
    f.setUnderline(style_ & kUnderline);
    setFont(f);
}

void CHyperLink::ApplyColour() {
    QPalette p = palette();
    const QColor colour = TextColour();
    // The Disabled group is left alone, so a disabled link does not take the link colours.
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::WindowText, colour);
    setPalette(p);
    update();
}

void CHyperLink::SizeToText() {
    if (!(style_ & kSizeToText)) return;
    const QRect old = geometry();
    const QSize size = sizeHint();
    // The alignment decides which part of the old rectangle stays put. With left 10, width 100 and
    // a text 40 wide, left alignment stays at 10, centring gives 59 - 20 = 39 and right alignment
    // 109 + 1 - 40 = 70.
    int left = old.left();
    if (alignment() & Qt::AlignHCenter)
        left = old.center().x() - size.width() / 2;
    else if (alignment() & Qt::AlignRight)
        left = old.right() + 1 - size.width();
    int top = old.top();
    if (alignment() & Qt::AlignVCenter) top = old.center().y() - size.height() / 2;
    setGeometry(left, top, size.width(), size.height());
}

}  // namespace tw
