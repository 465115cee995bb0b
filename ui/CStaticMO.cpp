/*
 * A label that reports when the mouse pointer enters and leaves it. The mouse handlers flip one
 * shared flag and post an event to the label itself. Once the event loop delivers it, customEvent
 * calls the matching virtual hook and then emits the signal.
 */
#include "ui/CStaticMO.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>

namespace tw {
namespace {

// Keeps the buttons and modifiers as they were at posting time, since delivery comes later.
class PointerEvent : public QEvent {
public:
    PointerEvent(Type type, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
        : QEvent(type), buttons(buttons), modifiers(modifiers) {}
    const Qt::MouseButtons buttons;
    const Qt::KeyboardModifiers modifiers;
};

}  // namespace

const QEvent::Type CStaticMO::kPointerEnteredEvent =
    static_cast<QEvent::Type>(QEvent::User + CStaticMO::kPointerEnteredMessage);
const QEvent::Type CStaticMO::kPointerLeftEvent =
    static_cast<QEvent::Type>(QEvent::User + CStaticMO::kPointerLeftMessage);

CStaticMO::CStaticMO(QWidget* parent) : CStaticMO(QString(), parent) {}

CStaticMO::CStaticMO(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // Moves without a pressed button are reported only with tracking on.
    setMouseTracking(true);
}

void CStaticMO::PostPointerEvent(QEvent::Type type, Qt::MouseButtons buttons,
                                 Qt::KeyboardModifiers modifiers) {
    // The event must come from new, because the queue takes ownership and deletes it after
    // delivery.
    QCoreApplication::postEvent(this, new PointerEvent(type, buttons, modifiers));
}

void CStaticMO::mouseMoveEvent(QMouseEvent* event) {
    if (!pointerInside_) {
        pointerInside_ = true;
        PostPointerEvent(kPointerEnteredEvent, event->buttons(), event->modifiers());
    } else if (!rect().contains(event->position().toPoint())) {
        // While a button is held, Qt keeps sending moves from outside the label. At width 100, x =
        // 99 is still inside and x = 100 counts as left.
        pointerInside_ = false;
        PostPointerEvent(kPointerLeftEvent, event->buttons(), event->modifiers());
    }
    QLabel::mouseMoveEvent(event);
}

void CStaticMO::leaveEvent(QEvent* event) {
    // Posts nothing if a move has already reported the leaving.
    if (pointerInside_) {
        pointerInside_ = false;
        PostPointerEvent(kPointerLeftEvent, QGuiApplication::mouseButtons(),
                         QGuiApplication::keyboardModifiers());
    }
    QLabel::leaveEvent(event);
}

void CStaticMO::customEvent(QEvent* event) {
    if (event->type() == kPointerEnteredEvent) {
        // The cast relies on events of this type being created as PointerEvent, as
        // PostPointerEvent does.
        const auto* e = static_cast<PointerEvent*>(event);
        OnPointerEntered(e->buttons, e->modifiers);
        emit pointerEntered();
    } else if (event->type() == kPointerLeftEvent) {
        const auto* e = static_cast<PointerEvent*>(event);
        OnPointerLeft(e->buttons, e->modifiers);
        emit pointerLeft();
    } else {
        QLabel::customEvent(event);
    }
}

void CStaticMO::OnPointerEntered(Qt::MouseButtons, Qt::KeyboardModifiers) {}

void CStaticMO::OnPointerLeft(Qt::MouseButtons, Qt::KeyboardModifiers) {}

}  // namespace tw
