#pragma once
// A static control that notices when the mouse pointer enters and leaves it.
//
// On every mouse move over the control: when pointerInside is not set, it is set and the
// event "pointer entered" (kPointerEnteredMessage) is posted to the control itself; when it is
// set and the move lies outside the control's rectangle, it is cleared and "pointer left"
// (kPointerLeftMessage) is posted. The posted events carry the mouse buttons and keyboard
// modifiers of the move; they arrive through OnPointerEntered / OnPointerLeft (and the
// signals of the same names) after the move has been handled.
// Qt reports moves outside a widget only while it grabs the mouse, so a leave event from the
// window system also counts as leaving: the pointer may leave faster than a move inside the
// control is reported.
// User-interface thread only.

#include <QEvent>
#include <QLabel>

namespace tw {

class CStaticMO : public QLabel {
    Q_OBJECT
public:
    static constexpr int kPointerEnteredMessage = 0x7400;
    static constexpr int kPointerLeftMessage = 0x7401;
    static const QEvent::Type kPointerEnteredEvent;
    static const QEvent::Type kPointerLeftEvent;

    explicit CStaticMO(QWidget* parent = nullptr);
    CStaticMO(const QString& text, QWidget* parent = nullptr);

    bool PointerInside() const { return pointerInside_; }

signals:
    void pointerEntered();
    void pointerLeft();

protected:
    // Called when the posted events arrive; the default does nothing.
    virtual void OnPointerEntered(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    virtual void OnPointerLeft(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void customEvent(QEvent* event) override;

    // For subclasses that reset the state themselves (a label losing the focus).
    void ClearPointerInside() { pointerInside_ = false; }

private:
    void PostPointerEvent(QEvent::Type type, Qt::MouseButtons buttons,
                          Qt::KeyboardModifiers modifiers);

    bool pointerInside_ = false;
};

}  // namespace tw
