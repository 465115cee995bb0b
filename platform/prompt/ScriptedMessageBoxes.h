#pragma once
// MessageBoxes for tests: answers questions from a script, in order, and records every box
// shown. With the script used up, a question gets the first button of its set (OK or Yes).
// Thread-safe: workers may Alert() while the test thread reads the record.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/prompt/MessageBoxes.h"

namespace tw {

struct ShownBox {
    std::string caption;
    std::string text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    bool alert = false;     // true: shown by Alert(), not asked
    bool longText = false;  // true: shown by ShowLongText()
};

class ScriptedMessageBoxes final : public MessageBoxes {
public:
    void QueueAnswer(MsgAnswer answer);

    MsgAnswer Ask(const std::string& caption, const std::string& text, MsgIcon icon,
                  MsgButtons buttons) override;
    void Alert(const std::string& caption, const std::string& text, MsgIcon icon) override;
    void ShowLongText(const std::string& caption, const std::string& text, MsgIcon icon) override;

    std::vector<ShownBox> Shown() const;
    std::size_t Count() const;
    void Clear();

    // Waits until at least `count` boxes were shown, or `timeoutMs` passed.
    bool WaitForCount(std::size_t count, std::uint32_t timeoutMs) const;

private:
    void Record(ShownBox box);

    mutable std::mutex mutex_;
    mutable std::condition_variable shownChanged_;
    std::deque<MsgAnswer> answers_;
    std::vector<ShownBox> shown_;
};

}  // namespace tw
