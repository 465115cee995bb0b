/*
 * Draws a text label that reacts to the pointer, the focus and clicks. TextColour() picks the
 * colour from style_, focused_ and the base class's PointerInside(); the event handlers update
 * their state first and then call RefreshColour(), which copies the result into the palette that
 * painting reads. Style bits for font, size and cursor belong before Attach(), which applies them;
 * ApplyCursor() runs from there alone. The space bar becomes a posted left press, so keyboard and
 * mouse share mousePressEvent() and its clicked() signal.
 */
#include "ui/CActiveLabel.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace tw {

const QColor CActiveLabel::kNormalTextColour(0, 0, 255);
const QColor CActiveLabel::kFocusTextColour(0, 0, 128);
const QColor CActiveLabel::kHoverTextColour(255, 0, 0);

CActiveLabel::CActiveLabel(QWidget* parent) : CActiveLabel(QString(), parent) {}

CActiveLabel::CActiveLabel(const QString& text, QWidget* parent) : CStaticMO(text, parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps tags as literal characters, so what SizeToText() and Elided() measure from
    // text() is what gets drawn.
    setTextFormat(Qt::PlainText);
    // A label takes the focus only by a click (bit 16) or by tabbing to it.
    setFocusPolicy(Qt::TabFocus);
    RefreshColour();
}

void CActiveLabel::Attach() {
    // The font comes first because SizeToText() measures with it.
    ApplyFont(font());
    SizeToText();
    ApplyCursor();
}

void CActiveLabel::ApplyFont(const QFont& font) {
    // Works on a copy, and the style bit overrides whatever underline the given font came with.
    QFont own = font;
    own.setUnderline((style_ & kUnderline) != 0);
    QLabel::setFont(own);
}

void CActiveLabel::ApplyCursor() {
    if ((style_ & kNormalCursor) == 0) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
}

int CActiveLabel::SetStyle(unsigned remove, unsigned add, bool redraw) {
    // A bit in both masks is refused before anything changes: remove 3 with add 1 returns 0. From
    // style 16, remove 16 with add 5 gives 5.
    if ((remove & add) != 0) {
        return 0;
    }
    const unsigned old = style_;
    style_ = (style_ & ~remove) | add;
    if (redraw) {
        // Compares the old and new style, so adding an underline that is already on rebuilds
        // nothing. It precedes the sizing, which needs the new font.
        if (((old ^ style_) & kUnderline) != 0) {
            ApplyFont(font());
        }
        if ((add & kSizeToText) != 0) {
            SizeToText();
        }
        if ((remove & kHoverColour) != 0) {
            RefreshColour();
        }
    }
    return 1;
}

void CActiveLabel::SetText(const QString& text) {
    // Hidden while it changes, so no half-drawn text shows; only a label that was explicitly
    // hidden stays hidden (one whose window is not shown yet is not).
    const bool wasHidden = isHidden();
    hide();
    setText(text);
    SizeToText();
    if (!wasHidden) {
        show();
    }
}

void CActiveLabel::SetFont(const QFont& font) {
    // Hidden while it changes, so no half-drawn text shows; only a label that was explicitly
    // hidden stays hidden (one whose window is not shown yet is not).
    const bool wasHidden = isHidden();
    hide();
    ApplyFont(font);
    SizeToText();
    if (!wasHidden) {
        show();
    }
}

void CActiveLabel::SizeToText() {
    if ((style_ & kSizeToText) == 0) {
        return;
    }
    const QFontMetrics metrics(font());
    // The large box leaves the text unconstrained, so it is measured without wrapping to the
    // label's present width.
    const QSize textSize =
        metrics.boundingRect(QRect(0, 0, 0x7fff, 0x7fff), Qt::AlignLeft | Qt::AlignTop, text())
            .size();
    // Frame and margin lie on both sides: a frame of 1 and a margin of 2 add 6 to each dimension.
    const int border = 2 * (frameWidth() + margin());
    const QSize size(textSize.width() + border, textSize.height() + border);
    const QRect old = geometry();
    const Qt::Alignment a = alignment();
    // The old rectangle gives the anchor. For left 10 and width 100 shrinking to 60, centring
    // gives 10 + 20 = 30 and right alignment 109 + 1 - 60 = 50; the 1 is needed because
    // QRect::right() is left + width - 1.
    int x = old.left();
    if (a & Qt::AlignHCenter) {
        x = old.left() + (old.width() - size.width()) / 2;
    } else if (a & Qt::AlignRight) {
        x = old.right() + 1 - size.width();
    }
    int y = old.top();
    if (a & Qt::AlignVCenter) {
        y = old.top() + (old.height() - size.height()) / 2;
    }
    setGeometry(QRect(QPoint(x, y), size));
}

QColor CActiveLabel::TextColour() const {
    // Hover is tested first, so it wins over bit 64: with style 66 the text is red under the
    // pointer and blue otherwise.
    if (PointerInside() && (style_ & kHoverColour) != 0) {
        return kHoverTextColour;
    }
    if ((style_ & kNoFocusColour) != 0 || focused_ == 0) {
        return kNormalTextColour;
    }
    return kFocusTextColour;
}

void CActiveLabel::SetElideRight(bool on) {
    elideRight_ = on;
    update();
}

bool CActiveLabel::Elided() const {
    return elideRight_ && !wordWrap() &&
           fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void CActiveLabel::paintEvent(QPaintEvent* event) {
    if (Elided()) {
        // This painter must end with the block, because the focus rectangle below opens a second
        // one on the same widget and Qt allows one active painter per device.
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, alignment(),
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    } else {
        QLabel::paintEvent(event);
    }
    if (!hasFocus()) return;
    // More than the colour change: the user sees where the keyboard is.
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void CActiveLabel::RefreshColour() {
    // Only the active and inactive groups: a disabled label keeps the disabled text colour.
    QPalette p = palette();
    const QColor colour = TextColour();
    // setPalette() is skipped when both groups already hold the colour; the repaint below still
    // runs, since the focus rectangle can change without the colour.
    if (p.color(QPalette::Active, QPalette::WindowText) != colour ||
        p.color(QPalette::Inactive, QPalette::WindowText) != colour) {
        p.setColor(QPalette::Active, QPalette::WindowText, colour);
        p.setColor(QPalette::Inactive, QPalette::WindowText, colour);
        setPalette(p);
    }
    update();
}

void CActiveLabel::OnPointerEntered(Qt::MouseButtons, Qt::KeyboardModifiers) { RefreshColour(); }

void CActiveLabel::OnPointerLeft(Qt::MouseButtons, Qt::KeyboardModifiers) { RefreshColour(); }

void CActiveLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        CStaticMO::mousePressEvent(event);
        return;
    }
    if ((style_ & kFocusOnClick) != 0) {
        setFocus(Qt::MouseFocusReason);
    }
    // State and colour are settled before clicked() goes out, so a slot reads current values from
    // IsFocused() and TextColour().
    focused_ = 1;
    RefreshColour();
    CStaticMO::mousePressEvent(event);
    emit clicked();
}

// QWidget's default handler passes a double click on to mousePressEvent(), which would emit
// clicked() a second time; accepting the event here prevents that.
void CActiveLabel::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void CActiveLabel::keyPressEvent(QKeyEvent* event) {
    // Auto-repeat is excluded so that holding the key down gives one click, not a stream of them.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        // The space bar clicks the label, as a left press at its own position.
        const QPointF local(0, 0);
        // The event queue takes ownership of the posted event, and the click runs after this key
        // handler has returned.
        QCoreApplication::postEvent(
            this, new QMouseEvent(QEvent::MouseButtonPress, local, mapToGlobal(local),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        event->accept();
        return;
    }
    CStaticMO::keyPressEvent(event);
}

void CActiveLabel::focusInEvent(QFocusEvent* event) {
    focused_ = 1;
    RefreshColour();
    CStaticMO::focusInEvent(event);
}

void CActiveLabel::focusOutEvent(QFocusEvent* event) {
    // Has to come before RefreshColour(), because TextColour() asks for the pointer state ahead of
    // the focus.
    ClearPointerInside();
    focused_ = 0;
    RefreshColour();
    CStaticMO::focusOutEvent(event);
}

void CActiveLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && isEnabled()) {
        RefreshColour();
    }
    CStaticMO::changeEvent(event);
}

}  // namespace tw
