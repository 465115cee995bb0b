#pragma once
// A MessageSink that queues messages, for tests and tools that drive the engine without a
// window. Any thread may post; the reader takes messages in posting order or waits for one.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/MessageSink.h"

namespace tw {

struct PostedMessage {
    std::uint32_t message = 0;
    std::intptr_t wParam = 0;
    std::intptr_t lParam = 0;
    bool operator==(const PostedMessage&) const = default;
};

class QueueMessageSink final : public MessageSink {
public:
    void Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) override;

    // Takes the oldest message, waiting up to timeoutMs for one.
    std::optional<PostedMessage> Take(std::uint32_t timeoutMs);

    // Takes messages until one with this number (and, if given, this wParam) arrives and
    // returns it; the messages before it are kept in `skipped` when given. Nothing after the
    // deadline: std::nullopt, with the skipped messages consumed.
    std::optional<PostedMessage> WaitFor(std::uint32_t message, std::uint32_t timeoutMs,
                                         std::optional<std::intptr_t> wParam = std::nullopt,
                                         std::vector<PostedMessage>* skipped = nullptr);

    // Everything queued now, without waiting.
    std::vector<PostedMessage> Drain();
    std::size_t Size() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<PostedMessage> queue_;
};

}  // namespace tw
