/*
 * Wraps each message in a heap-allocated Qt event and queues it for the receiver, which can
 * recognise it by EventType().
 */
#include "ui/DialogMessageSink.h"

#include <QCoreApplication>

namespace tw {

EngineMessageEvent::EngineMessageEvent(std::uint32_t message_, std::intptr_t wParam_,
                                       std::intptr_t lParam_)
    : QEvent(EventType()), message(message_), wParam(wParam_), lParam(lParam_) {}

QEvent::Type EngineMessageEvent::EventType() {
    // Initialised once, even when several threads post first at the same time; registering on each
    // call would give every event a different type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void DialogMessageSink::Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    // postEvent takes ownership and is thread-safe.
    QCoreApplication::postEvent(receiver_, new EngineMessageEvent(message, wParam, lParam));
}

}  // namespace tw
