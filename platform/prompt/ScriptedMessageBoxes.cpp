/*
 * Displays nothing: each box becomes a ShownBox in a list the test reads back. A question takes
 * the next queued answer, so a test queues its answers before the code it runs asks. One mutex
 * guards both the answers and the record, and Record() signals the condition on which
 * WaitForCount() sleeps while workers show boxes.
 */
#include "platform/prompt/ScriptedMessageBoxes.h"

#include <chrono>

namespace tw {
namespace {

// RetryCancel gives Retry, so a caller that repeats on Retry needs a queued Cancel to stop.
MsgAnswer DefaultAnswer(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel:
            return MsgAnswer::Yes;
        case MsgButtons::RetryCancel:
            return MsgAnswer::Retry;
        case MsgButtons::Ok:
        case MsgButtons::OkCancel:
            break;
    }
    return MsgAnswer::Ok;
}

}  // namespace

void ScriptedMessageBoxes::QueueAnswer(MsgAnswer answer) {
    std::lock_guard guard(mutex_);
    answers_.push_back(answer);
}

MsgAnswer ScriptedMessageBoxes::Ask(const std::string& caption, const std::string& text,
                                    MsgIcon icon, MsgButtons buttons) {
    MsgAnswer answer = DefaultAnswer(buttons);
    {
        // Released before Record(), which locks the same non-recursive mutex.
        std::lock_guard guard(mutex_);
        if (!answers_.empty()) {
            // Returned whatever the buttons are: a queued No also answers an OkCancel box.
            answer = answers_.front();
            answers_.pop_front();
        }
    }
    Record({caption, text, icon, buttons, false});
    return answer;
}

void ScriptedMessageBoxes::Alert(const std::string& caption, const std::string& text,
                                 MsgIcon icon) {
    Record({caption, text, icon, MsgButtons::Ok, true});
}

void ScriptedMessageBoxes::ShowLongText(const std::string& caption, const std::string& text,
                                        MsgIcon icon) {
    // Uses up no queued answer, unlike the base class version, which goes through Ask().
    Record({caption, text, icon, MsgButtons::Ok, false, true});
}

void ScriptedMessageBoxes::Record(ShownBox box) {
    {
        std::lock_guard guard(mutex_);
        shown_.push_back(std::move(box));
    }
    // Wakes all waiters, since each may wait for a different count.
    shownChanged_.notify_all();
}

std::vector<ShownBox> ScriptedMessageBoxes::Shown() const {
    std::lock_guard guard(mutex_);
    return shown_;
}

std::size_t ScriptedMessageBoxes::Count() const {
    std::lock_guard guard(mutex_);
    return shown_.size();
}

void ScriptedMessageBoxes::Clear() {
    std::lock_guard guard(mutex_);
    shown_.clear();
    // Unused answers go too, so they cannot leak into the next part of a test.
    answers_.clear();
}

bool ScriptedMessageBoxes::WaitForCount(std::size_t count, std::uint32_t timeoutMs) const {
    std::unique_lock guard(mutex_);
    // The condition is tested before sleeping, so a count already reached returns at once; false
    // means the time ran out first.
    return shownChanged_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                  [&] { return shown_.size() >= count; });
}

}  // namespace tw
