#pragma once
// Where per-user files of the codec manager live: $XDG_CONFIG_HOME/tapewise/<name>, with
// ~/.config standing in for an unset, empty or relative XDG_CONFIG_HOME. Read anew at every
// call, so tests can point it at a temporary folder. Any thread.

#include <string>

namespace tw::codec {

std::string UserConfigFile(const std::string& name);

// Creates the folder of UserConfigFile(name) when it is missing. False when that fails.
bool EnsureUserConfigFolder(const std::string& name);

}  // namespace tw::codec
