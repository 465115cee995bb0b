#pragma once
// A fresh XDG_CONFIG_HOME for the whole fuzzing run (under /dev/shm when present), so that
// no input ever reads or writes the user's codecs.ini or formats.ini. Removed with its
// contents when the process ends.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tw::fuzz {

struct PrivateConfigFolder {
    PrivateConfigFolder() {
        // In memory when the system offers it: every input rewrites files there.
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "tapewise-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            pattern = (std::filesystem::temp_directory_path() / "tapewise-fuzz-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        }
        path = pattern;
        ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    ~PrivateConfigFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    PrivateConfigFolder(const PrivateConfigFolder&) = delete;
    PrivateConfigFolder& operator=(const PrivateConfigFolder&) = delete;
    std::string path;
};

}  // namespace tw::fuzz
