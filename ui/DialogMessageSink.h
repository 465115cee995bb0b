#pragma once
// The main window's MessageSink: every post becomes a queued Qt event for the receiving
// object, so the handlers run on the user-interface thread in posting order (Qt delivers
// the posted events of one receiver in the order they were posted).
//
// Post() may be called from any thread and never blocks. The receiver must outlive every
// thread that may still post: the main window joins its workers before it is destroyed.

#include <QEvent>
#include <cstdint>

#include "engine/MessageSink.h"

class QObject;

namespace tw {

class EngineMessageEvent final : public QEvent {
public:
    EngineMessageEvent(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);

    // The event type, registered once per process.
    static QEvent::Type EventType();

    const std::uint32_t message;
    const std::intptr_t wParam;
    const std::intptr_t lParam;
};

class DialogMessageSink final : public MessageSink {
public:
    explicit DialogMessageSink(QObject* receiver) : receiver_(receiver) {}
    void Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) override;

private:
    QObject* const receiver_;
};

}  // namespace tw
