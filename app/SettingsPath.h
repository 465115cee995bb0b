#pragma once
// Where the program keeps its settings file, "Tapewise.ini":
// - beside the program, when the program path (argv[0], as the program was started) names a
//   directory, that directory is writable, and it is not a directory of installed programs
//   (below): a copy run from its build directory, or carried on a stick, keeps its settings
//   with it;
// - otherwise in the user's configuration folder: $XDG_CONFIG_HOME/tapewise/Tapewise.ini, or
//   ~/.config/tapewise/Tapewise.ini when XDG_CONFIG_HOME is unset or not an absolute path.
//   That folder is created (mode 0700) when missing; if it cannot be, the path is still
//   returned and the settings simply are not saved.
// Directories of installed programs never receive a settings file, even when they are
// writable (root can write /usr/bin): the system's program directories (/usr/bin, /bin,
// /usr/local/bin, the sbin and games directories), the directory this build installs the
// program into (its install prefix's bin directory, fixed when it was configured) and the
// user's ~/.local/bin. They are compared as directories on disk, so /bin, which is a link to
// /usr/bin on merged-/usr systems, or a relative path such as "./tapewise" started from
// inside /usr/bin, count as well.
// The result is an absolute path. User-interface thread, at start-up.

#include <string>
#include <vector>

namespace tw {

inline constexpr const char* kSettingsFileName = "Tapewise.ini";

std::string SettingsFilePath(const std::string& programPath);

// The same with the configuration folder given (what $XDG_CONFIG_HOME would name).
std::string SettingsFilePath(const std::string& programPath, const std::string& configHome);

// The same with the directories of installed programs given in place of
// InstalledProgramDirectories().
std::string SettingsFilePath(const std::string& programPath, const std::string& configHome,
                             const std::vector<std::string>& installedProgramDirectories);

// The directories of installed programs named above, the system's first. Entries may name
// directories that do not exist.
std::vector<std::string> InstalledProgramDirectories();

// The bin directory of this build's install prefix (CMAKE_INSTALL_FULL_BINDIR).
const char* InstallBinDirectory();

}  // namespace tw
