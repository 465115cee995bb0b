/*
 * Keeps posted messages in one deque under one mutex, with a condition variable that wakes readers
 * when something arrives. Take and WaitFor wait on it up to a time limit, while Drain and Size
 * only look at what is there. Reading consumes: a message handed to one reader is gone for the
 * others.
 */
#include "engine/QueueMessageSink.h"

#include <chrono>

#include "engine/EngineMessages.h"

namespace tw {

const char* EngineMessageName(std::uint32_t message) {
    switch (message) {
        case WM_ENGINE_ERROR:
            return "WM_ENGINE_ERROR";
        case WM_AUTO_RECORD:
            return "WM_AUTO_RECORD";
        case WM_WORKER_STARTED:
            return "WM_WORKER_STARTED";
        case WM_WORKER_STOPPED:
            return "WM_WORKER_STOPPED";
        case WM_WORKER_PAUSED:
            return "WM_WORKER_PAUSED";
        case WM_REC_POSITION:
            return "WM_REC_POSITION";
        case WM_CONV_PROGRESS:
            return "WM_CONV_PROGRESS";
        case WM_FILE_SPLIT:
            return "WM_FILE_SPLIT";
        case WM_TRAY_NOTIFY:
            return "WM_TRAY_NOTIFY";
        default:
            return "WM_USER+n";
    }
}

void QueueMessageSink::Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    {
        // The inner block releases the mutex before the notify, so a woken reader does not run
        // straight into a lock still held here.
        std::lock_guard guard(mutex_);
        queue_.push_back({message, wParam, lParam});
    }
    // Wakes all waiting readers; each tests the queue again under the lock, and one that finds it
    // already emptied goes on waiting.
    posted_.notify_all();
}

std::optional<PostedMessage> QueueMessageSink::Take(std::uint32_t timeoutMs) {
    std::unique_lock guard(mutex_);
    // The condition is tested before waiting, so a timeout of 0 still returns a message that is
    // already queued.
    if (!posted_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                          [&] { return !queue_.empty(); })) {
        return std::nullopt;
    }
    PostedMessage first = queue_.front();
    queue_.pop_front();
    return first;
}

std::optional<PostedMessage> QueueMessageSink::WaitFor(std::uint32_t message,
                                                       std::uint32_t timeoutMs,
                                                       std::optional<std::intptr_t> wParam,
                                                       std::vector<PostedMessage>* skipped) {
    // One deadline covers the whole call: with 100 ms, an unwanted message arriving after 60 ms
    // leaves 40 ms, not a fresh 100.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock guard(mutex_);
    for (;;) {
        // Goes through what is queued before waiting, and stops at the match, so later messages
        // stay for the next call.
        while (!queue_.empty()) {
            PostedMessage next = queue_.front();
            queue_.pop_front();
            if (next.message == message && (!wParam || next.wParam == *wParam)) return next;
            if (skipped) skipped->push_back(next);
        }
        if (!posted_.wait_until(guard, deadline, [&] { return !queue_.empty(); })) {
            return std::nullopt;
        }
    }
}

std::vector<PostedMessage> QueueMessageSink::Drain() {
    std::lock_guard guard(mutex_);
    // Copied and cleared under one lock, so a message posted meanwhile is not lost between the two
    // steps.
    std::vector<PostedMessage> all(queue_.begin(), queue_.end());
    queue_.clear();
    return all;
}

std::size_t QueueMessageSink::Size() const {
    std::lock_guard guard(mutex_);
    return queue_.size();
}

}  // namespace tw
