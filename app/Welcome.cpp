#include "app/Welcome.h"

#include "platform/prompt/MessageBoxes.h"
#include "resources/StringTable.h"
#include "resources/TextResources.h"

namespace tw {

bool ShowWelcome(int runCounter, bool commandLinePresent, MessageBoxes& boxes) {
    if (runCounter > 1 || commandLinePresent) return false;
    // The text resource ends its lines with CR LF; message boxes take "\n".
    std::string text;
    for (const char c : LoadTextResource(kWelcomeTextId))
        if (c != '\r') text += c;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    boxes.Ask(LoadString(1) + " " + LoadString(2), text, MsgIcon::None, MsgButtons::Ok);
    return true;
}

}  // namespace tw
