#pragma once
// The program's long texts, by number: 137 the usage text of the command line, 138 the help
// text (the Help window shows it followed by the usage text), 153 the welcome text of the
// first start. Every line of a text, the last one included, ends with CR LF.
// Texts are UTF-8. Any thread may call this.

#include <string>

namespace tw {

inline constexpr unsigned kUsageTextId = 137;
inline constexpr unsigned kHelpTextId = 138;
inline constexpr unsigned kWelcomeTextId = 153;

// The text with this number, or an empty text when there is none.
std::string LoadTextResource(unsigned id);

}  // namespace tw
