#pragma once
// Where the program keeps its settings file, "Tapewise.ini":
// - beside the program, when the program path (argv[0], as the program was started) names a
//   directory and that directory is writable: a copy of the program carried on a stick keeps
//   its settings with it;
// - otherwise in the user's configuration folder: $XDG_CONFIG_HOME/tapewise/Tapewise.ini, or
//   ~/.config/tapewise/Tapewise.ini when XDG_CONFIG_HOME is unset or not an absolute path.
//   That folder is created (mode 0700) when missing; if it cannot be, the path is still
//   returned and the settings simply are not saved.
// The result is an absolute path. User-interface thread, at start-up.

#include <string>

namespace tw {

inline constexpr const char* kSettingsFileName = "Tapewise.ini";

std::string SettingsFilePath(const std::string& programPath);

// The same with the configuration folder given (what $XDG_CONFIG_HOME would name).
std::string SettingsFilePath(const std::string& programPath, const std::string& configHome);

}  // namespace tw
