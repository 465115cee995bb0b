// Linked into every test binary that opens codec streams or codec windows: the process gets
// its own empty XDG_CONFIG_HOME before any test runs, so no test reads or writes the user's
// codecs.ini or formats.ini. Removed with everything in it at exit.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct PrivateConfigHome {
    PrivateConfigHome() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tapewise-config-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
        ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    ~PrivateConfigHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const PrivateConfigHome home;

}  // namespace
