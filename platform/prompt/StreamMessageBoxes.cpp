/*
 * Turns each box into one block of text on a stream and answers questions from a fixed table
 * without waiting. Ask picks the answer first, then passes its name to Write; the other two calls
 * pass null, which leaves the answer out. Write formats the whole block before it takes the lock.
 */
#include "platform/prompt/StreamMessageBoxes.h"

#include <ostream>

namespace tw {
namespace {

const char* AnswerName(MsgAnswer answer) {
    switch (answer) {
        case MsgAnswer::Ok:
            return "OK";
        case MsgAnswer::Cancel:
            return "Cancel";
        case MsgAnswer::Retry:
            return "Retry";
        case MsgAnswer::Yes:
            return "Yes";
        case MsgAnswer::No:
            return "No";
    }
    // Reached only by a value outside the enumeration, since the switch covers each named answer.
    return "?";
}

}  // namespace

StreamMessageBoxes::StreamMessageBoxes(std::ostream& out) : out_(out) {}

MsgAnswer StreamMessageBoxes::DefaultAnswer(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel:
            return MsgAnswer::Yes;
        case MsgButtons::RetryCancel:
            return MsgAnswer::Cancel;
        case MsgButtons::Ok:
        case MsgButtons::OkCancel:
            break;
    }
    return MsgAnswer::Ok;
}

MsgAnswer StreamMessageBoxes::Ask(const std::string& caption, const std::string& text, MsgIcon,
                                  MsgButtons buttons) {
    const MsgAnswer answer = DefaultAnswer(buttons);
    // A box with only an OK button asks nothing: no answer is written for it.
    Write(caption, text, buttons == MsgButtons::Ok ? nullptr : AnswerName(answer));
    return answer;
}

void StreamMessageBoxes::Alert(const std::string& caption, const std::string& text, MsgIcon) {
    Write(caption, text, nullptr);
}

void StreamMessageBoxes::ShowLongText(const std::string& caption, const std::string& text,
                                      MsgIcon) {
    Write(caption, text, nullptr);
}

void StreamMessageBoxes::Write(const std::string& caption, const std::string& text,
                               const char* answer) {
    std::string block = caption.empty() ? std::string() : caption + ": ";
    // Texts from resources end their lines in CR LF; a log wants plain line feeds.
    std::string body;
    body.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the CR of a CR LF pair is dropped; its LF is copied on the next pass, and a lone CR
        // stays in the text.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        body += text[i];
    }
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    // Trailing line breaks are already gone, so the indent is always followed by text or a further
    // line. "a", CR LF, "b" comes out as "a", a line feed, two blanks and "b".
    for (char c : body) {
        block += c;
        if (c == '\n') block += "  ";
    }
    if (answer != nullptr) {
        block += " [answered ";
        block += answer;
        block += ']';
    }
    block += '\n';
    // Writing and flushing under one lock keeps blocks from different threads from mixing.
    std::lock_guard guard(mutex_);
    out_ << block;
    out_.flush();
}

}  // namespace tw
