#include "platform/files/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

namespace {

PathKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return PathKind::Regular;
    if (S_ISDIR(mode)) return PathKind::Directory;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return PathKind::Device;
    if (S_ISFIFO(mode)) return PathKind::Fifo;
    return PathKind::Socket;
}

}  // namespace

int Inspect(const std::string& path, PathState& state) {
    state = PathState{};
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) {
        state.kind = KindOf(st.st_mode);
        return 0;
    }
    state.viaLink = true;
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    state.kind = KindOf(st.st_mode);
    return 0;
}

bool IsLockedByOther(const std::string& path) {
    // O_NONBLOCK: should the name have become a FIFO meanwhile, the open must not wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool locked = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        int r;
        do {
            r = ::flock(fd, LOCK_SH | LOCK_NB);
        } while (r != 0 && errno == EINTR);
        locked = r != 0 && errno == EWOULDBLOCK;
    }
    ::close(fd);  // also gives back the shared lock, if it was taken
    return locked;
}

int RemoveIfSame(const std::string& path, const FileId& id) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno;
    if (static_cast<std::uint64_t>(st.st_dev) != id.device ||
        static_cast<std::uint64_t>(st.st_ino) != id.inode) {
        return ESTALE;
    }
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int ListDirectory(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return errno;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    return error;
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
