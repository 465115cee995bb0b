/*
 * Picks the settings file's path by trying the program's own directory first and falling back to
 * the configuration folder. The SettingsFilePath overloads form a chain: each fills in one more
 * default, from the environment or from the list of installed directories, and the last one
 * decides. Nothing is cached, so a call reads the disk anew, and taking the fallback creates its
 * folder as a side effect.
 */
#include "app/SettingsPath.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#ifndef TAPEWISE_INSTALL_BINDIR
#error "TAPEWISE_INSTALL_BINDIR must name the install prefix's bin directory"
#endif

namespace tw {
namespace {

std::string HomeDirectory() {
    // A relative HOME is passed over for the password database, because a path built on it would
    // depend on the working directory.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "/";
}

void MakeDirectories(const std::filesystem::path& directory) {
    std::filesystem::path partial;
    for (const auto& part : directory) {
        // mkdir makes one level at a time, so the path grows from the root: "/home", "/home/u",
        // "/home/u/.config" and so on.
        partial /= part;
        ::mkdir(partial.c_str(), 0700);  // existing parts refuse harmlessly
    }
}

// Same directory on disk (device and inode), so links and relative spellings match.
bool IsInstalledProgramDirectory(const std::filesystem::path& directory,
                                 const std::vector<std::string>& installed) {
    for (const std::string& candidate : installed) {
        std::error_code error;
        // With the error_code overload a candidate that does not exist compares as false instead
        // of throwing.
        if (!candidate.empty() && std::filesystem::equivalent(directory, candidate, error))
            return true;
    }
    return false;
}

}  // namespace

const char* InstallBinDirectory() { return TAPEWISE_INSTALL_BINDIR; }

std::vector<std::string> InstalledProgramDirectories() {
    return {"/usr/bin",
            "/usr/sbin",
            "/bin",
            "/sbin",
            "/usr/local/bin",
            "/usr/local/sbin",
            "/usr/games",
            "/usr/local/games",
            InstallBinDirectory(),
            HomeDirectory() + "/.local/bin"};
}

std::string SettingsFilePath(const std::string& programPath) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string configHome =
        xdg != nullptr && xdg[0] == '/' ? std::string(xdg) : HomeDirectory() + "/.config";
    return SettingsFilePath(programPath, configHome);
}

std::string SettingsFilePath(const std::string& programPath, const std::string& configHome) {
    return SettingsFilePath(programPath, configHome, InstalledProgramDirectories());
}

std::string SettingsFilePath(const std::string& programPath, const std::string& configHome,
                             const std::vector<std::string>& installedProgramDirectories) {
    // A program path without a slash names no directory, so it goes straight to the configuration
    // folder.
    const std::size_t slash = programPath.rfind('/');
    if (slash != std::string::npos) {
        // Keeping the slash makes "/tapewise" yield "/" and not an empty string.
        const std::string directory = programPath.substr(0, slash + 1);
        if (::access(directory.c_str(), W_OK) == 0 &&
            !IsInstalledProgramDirectory(directory, installedProgramDirectories)) {
            std::error_code error;
            const auto absolute = std::filesystem::absolute(directory, error);
            if (!error) return (absolute / kSettingsFileName).lexically_normal().string();
        }
    }
    const std::filesystem::path folder = std::filesystem::path(configHome) / "tapewise";
    MakeDirectories(folder);
    return (folder / kSettingsFileName).lexically_normal().string();
}

}  // namespace tw
