#pragma once
// MessageBoxes for a run without a screen (an unattended recording on the offscreen
// platform): every box and question is written to a text stream (standard error in the
// program) and answered at once with the answer a user pressing Enter would give, so the
// main window's logic runs unchanged and nothing waits for a user who is not there.
//
// What is written, one block per box, ending in a line feed and flushed at once:
//   <caption>: <text>                      (just <text> when the caption is empty)
//   <caption>: <text> [answered Yes]       (a question: the answer taken is appended)
// Line breaks inside the text are kept; each following line is indented by two blanks, so a
// log reader sees where a box ends.
//
// Answers: OK for Ok and OkCancel, Yes for YesNo and YesNoCancel (the default buttons of the
// windowed boxes). RetryCancel is answered Cancel: nobody can remove the cause between two
// tries in an unattended run, and retrying would only repeat the failure forever.
//
// Thread-safe: Ask(), Alert() and ShowLongText() may come from any thread (the engine's
// workers Alert() while the user-interface thread asks); each block is written whole under a
// lock. The stream must outlive this object.

#include <iosfwd>
#include <mutex>
#include <string>

#include "platform/prompt/MessageBoxes.h"

namespace tw {

class StreamMessageBoxes final : public MessageBoxes {
public:
    explicit StreamMessageBoxes(std::ostream& out);

    MsgAnswer Ask(const std::string& caption, const std::string& text, MsgIcon icon,
                  MsgButtons buttons) override;
    void Alert(const std::string& caption, const std::string& text, MsgIcon icon) override;
    void ShowLongText(const std::string& caption, const std::string& text, MsgIcon icon) override;

    // The answer given to a question with these buttons.
    static MsgAnswer DefaultAnswer(MsgButtons buttons);

private:
    void Write(const std::string& caption, const std::string& text, const char* answer);

    std::mutex mutex_;
    std::ostream& out_;  // written under mutex_ only
};

}  // namespace tw
