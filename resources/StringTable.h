#pragma once
// The numbered texts of the program. The tooltip of control n is string n.
// Texts are UTF-8. Any thread may call these.

#include <string>

namespace tw {

// The string with this number, or an empty text when there is none.
const std::string& LoadString(unsigned id);

// True when the table has this number (an empty text is still a text).
bool HasString(unsigned id);

}  // namespace tw
