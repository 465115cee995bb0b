#pragma once
// Starts a program given the way the settings store it: a path that may hold environment
// variables ($NAME, ${NAME}, %NAME%) and one parameter text. The path is expanded, the
// parameters are split into arguments (ArgumentSplitting.h), and the program is started
// detached through `shell`: no shell ever reads either text, so a parameter cannot run
// anything else. User-interface thread only (as Shell).

#include <string>

#include "platform/shell/Shell.h"

namespace tw {

// `expandedPath`, when given, receives the path after expansion (for the failure message).
ShellResult StartProgram(Shell& shell, const std::string& path, const std::string& parameters,
                         std::string* expandedPath = nullptr);

}  // namespace tw
