/*
 * TempDir makes its directory on construction and hands out paths inside it, while the two free
 * functions read and write whole files in binary mode, so line ends stay as they are.
 */
#pragma once
// A fresh directory under the system's temporary folder, removed with everything in it when
// the test ends.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tw::test {

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tapewise-test-XXXXXX").string();
        // mkdtemp replaces the X's in pattern itself, so path_ is taken from it afterwards. A
        // failure is recorded but does not stop the test.
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "cannot make " << pattern << ": " << std::strerror(errno);
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

}  // namespace tw::test
