/*
 * Derives per-user file paths from the environment, and creates the folder from that same path so
 * that both agree.
 */
#include "platform/codec/UserConfigPath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tw::codec {
namespace {

std::filesystem::path ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/') return xdg;
    const char* home = std::getenv("HOME");
    // Without a usable HOME the result is "/.config".
    return std::filesystem::path(home && *home ? home : "/") / ".config";
}

}  // namespace

std::string UserConfigFile(const std::string& name) {
    return (ConfigHome() / "tapewise" / name).string();
}

bool EnsureUserConfigFolder(const std::string& name) {
    std::error_code error;
    const auto folder = std::filesystem::path(UserConfigFile(name)).parent_path();
    std::filesystem::create_directories(folder, error);
    // create_directories also returns false for a folder that already exists, so the error code
    // and the folder itself are tested instead.
    return !error && std::filesystem::is_directory(folder, error);
}

}  // namespace tw::codec
