#pragma once
// Every message box and question of the program goes through this interface, so that the
// windows toolkit can show them and tests can answer them.
//
// Ask() shows a modal box and returns the button chosen. It is called on the user-interface
// thread only.
// Alert() shows an OK box and returns at once, from any thread: the engine's workers report
// their failures through it and must never wait for the user-interface thread (which may at
// that moment be joining them).
// ShowLongText() shows a long text in a scrollable window (user-interface thread only).
// Texts are UTF-8.

#include <string>

namespace tw {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
// The values of the classic dialog answer codes, so that they can be compared with them.
enum class MsgAnswer { Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7 };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    virtual MsgAnswer Ask(const std::string& caption, const std::string& text, MsgIcon icon,
                          MsgButtons buttons) = 0;

    virtual void Alert(const std::string& caption, const std::string& text, MsgIcon icon) = 0;

    // A long text (the usage text, for one) in a scrollable window with an OK button; modal,
    // user-interface thread only. Plain message boxes show it by default.
    virtual void ShowLongText(const std::string& caption, const std::string& text, MsgIcon icon) {
        Ask(caption, text, icon, MsgButtons::Ok);
    }
};

}  // namespace tw
