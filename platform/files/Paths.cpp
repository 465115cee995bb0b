#include "platform/files/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace tw::files {

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat: a dangling link still occupies the name.
    return ::lstat(path.c_str(), &st) == 0;
}

int Move(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS) return error;
    // The file system cannot refuse to replace: check by hand (a race with another program
    // creating `to` in between is accepted here).
    if (Exists(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int Remove(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

bool SystemErrorText(std::uint32_t code, std::string& text) {
    text.clear();
    if (code == 0 || code > static_cast<std::uint32_t>(INT_MAX)) return false;
    char unknown[64];
    std::snprintf(unknown, sizeof unknown, "Unknown error %d", static_cast<int>(code));
    char buffer[256];
    // GNU strerror_r: returns the text, which may or may not be in `buffer`.
    const char* message = ::strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    if (message == nullptr || std::strcmp(message, unknown) == 0) return false;
    text = message;
    return true;
}

}  // namespace tw::files
