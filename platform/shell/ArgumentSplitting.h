#pragma once
// Splits a stored parameter text (such as the mixer program's parameters) into the argument
// list a program is started with: arguments are separated by blanks and tabs; double quotes
// group blanks into one argument and are removed; inside quotes, two double quotes stand for
// one. Nothing else is interpreted (no variables, no globbing, no redirection): the result is
// handed to the program as it stands. Any thread may call this.

#include <string>
#include <vector>

namespace tw {

std::vector<std::string> SplitArguments(const std::string& text);

}  // namespace tw
