#pragma once
// A clickable text label with its own font, colours and hand cursor (the main window's format
// and source labels; the base of the About box's hyperlinks).
//
// Style bits: 1 underline; 2 hover colour while the pointer is inside; 4 size the control to
// its text; 16 take the keyboard focus when clicked; 32 keep the normal cursor; 64 no focus
// colour. After construction the style is 16.
// Text colour: hover red while the pointer is inside with bit 2; otherwise normal blue when
// bit 64 is set or the label is not focused; otherwise focus navy. A disabled label takes
// the palette's disabled text colour.
// A left press (or the space bar while the label has the focus) emits clicked(); double
// clicks add nothing, as with a static control's click notification.
// Sizing to the text keeps the top edge (or the vertical centre with Qt::AlignVCenter) and,
// horizontally, the centre for Qt::AlignHCenter, the right edge for Qt::AlignRight and the
// left edge otherwise. The default alignment is top left.
// User-interface thread only.

#include <QColor>
#include <QFont>

#include "ui/CStaticMO.h"

namespace tw {

class CActiveLabel : public CStaticMO {
    Q_OBJECT
public:
    enum Style : unsigned {
        kUnderline = 1,
        kHoverColour = 2,
        kSizeToText = 4,
        kFocusOnClick = 16,
        kNormalCursor = 32,
        kNoFocusColour = 64,
    };

    // Shared by every label of the process.
    static const QColor kNormalTextColour;  // (0, 0, 255)
    static const QColor kFocusTextColour;   // (0, 0, 128)
    static const QColor kHoverTextColour;   // (255, 0, 0)

    explicit CActiveLabel(QWidget* parent = nullptr);
    CActiveLabel(const QString& text, QWidget* parent = nullptr);

    // Copies the control's font (underline from bit 1), sizes to the text and sets the hand
    // cursor unless bit 32 is set: what attaching the label to its control does.
    void Attach();

    // style = (style without remove) with add. Returns 0 when remove and add share a bit
    // (nothing changes then), else 1. With redraw: a change of bit 1 rebuilds the font,
    // adding bit 4 sizes the control to its text, removing bit 2 repaints.
    int SetStyle(unsigned remove, unsigned add, bool redraw = true);
    unsigned Style() const { return style_; }

    // Hide, set the text, size to the text, show again.
    void SetText(const QString& text);
    // Hide, copy the font (underline from bit 1), size to the text, show.
    void SetFont(const QFont& font);

    bool IsFocused() const { return focused_ != 0; }
    // The colour the text is drawn in now.
    QColor TextColour() const;

    // Resizes to the text when bit 4 is set.
    void SizeToText();

    // With `on`, a single-line text wider than the label is drawn cut at the right with "…"
    // (the label keeps its size); Elided() says whether the text is cut now.
    void SetElideRight(bool on);
    bool Elided() const;

signals:
    void clicked();

protected:
    void OnPointerEntered(Qt::MouseButtons, Qt::KeyboardModifiers) override;
    void OnPointerLeft(Qt::MouseButtons, Qt::KeyboardModifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The text (cut when it does not fit and eliding is on) and, while the label has the
    // keyboard focus, the style's focus rectangle around it.
    void paintEvent(QPaintEvent* event) override;

private:
    // Puts TextColour() into the palette's active and inactive text and repaints.
    void RefreshColour();
    void ApplyFont(const QFont& font);
    void ApplyCursor();

    unsigned style_ = kFocusOnClick;
    int focused_ = 0;
    bool elideRight_ = false;
};

}  // namespace tw
