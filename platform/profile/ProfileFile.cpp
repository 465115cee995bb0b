/*
 * Serves each read or write of settings by loading the whole file afresh and parsing it with
 * ProfileDocument; nothing is cached between calls. Writes edit that document and pass its full
 * text to ReplaceFileAtomically, which fills a temporary beside the target and renames it over the
 * old file, so a reader finds either the old text or the new. RemoveStaleTemporaries clears
 * temporaries left by ended processes, which it knows by the process id in the name;
 * CreateTemporary and TemporaryOwner must therefore agree on the name's form.
 */
#include "platform/profile/ProfileFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile/ProfileDocument.h"

namespace tw {
namespace {

// A file descriptor, closed once.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    int get() const { return fd_; }
    // The number is forgotten even when close fails, because Linux has freed it by then and a
    // second close could hit an unrelated file. The result matters after writing, as close may
    // report a late write error.
    bool Close() {
        if (fd_ < 0) return true;
        const bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take only part of the text: if 4 of 10 bytes went out, the loop continues with
        // the other 6.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// "/etc/app.ini" gives "/etc", "/app.ini" gives "/" and "app.ini" gives ".".
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a write should replace: the target of a symbolic link, else the path itself.
std::string ResolveTarget(const std::string& path) {
    // Renaming over a link would put a plain file in its place and leave the file it points to
    // unchanged, so writes go to the resolved name.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

// Creates a new file beside `target` (mode 0644 less the umask) and stores its name.
int CreateTemporary(const std::string& target, std::string& name) {
    static std::atomic<unsigned> counter{0};  // any thread: only makes names unique
    // A leftover from an earlier process with the same id may occupy a name. Only that case
    // (EEXIST) moves on to the next number; other errors end the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + ".new-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The process id in a temporary's name "<base>.new-<pid>-<n>", or 0 for any other name.
pid_t TemporaryOwner(std::string_view name, std::string_view base) {
    const std::string prefix = std::string(base) + ".new-";
    if (name.substr(0, prefix.size()) != prefix) return 0;
    name.remove_prefix(prefix.size());
    const std::size_t dash = name.find('-');
    // Both numbers must be present, and the process id may have at most 9 digits: 999999999 still
    // fits a 32-bit pid_t, so the sum below cannot overflow.
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size() || dash > 9)
        return 0;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (i != dash && (name[i] < '0' || name[i] > '9')) return 0;
    // For "app.ini.new-412-7" with base "app.ini", "412-7" is left and dash is 3; pid grows 4, 41,
    // 412.
    pid_t pid = 0;
    for (std::size_t i = 0; i < dash; ++i) pid = pid * 10 + (name[i] - '0');
    return pid;
}

}  // namespace

int RemoveStaleTemporaries(const std::string& path) {
    const std::string target = ResolveTarget(path);
    const std::string directory = DirectoryOf(target);
    const std::size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return 0;
    // Names are collected first and removed after the directory is closed, so the listing does not
    // change while it is being read.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = TemporaryOwner(entry->d_name, base);
        // Temporaries of this process are skipped, since another thread may be writing one right
        // now.
        if (owner <= 0 || owner == ::getpid()) continue;
        // Signal 0 delivers nothing and only tests for the process. EPERM means it exists under
        // another user, so ESRCH alone proves it gone.
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
        stale.emplace_back(directory + "/" + entry->d_name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : stale) {
        struct stat info {};
        if (::lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::unlink(name.c_str()) == 0)
            ++removed;
    }
    return removed;
}

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

std::optional<std::string> ProfileFile::Load() const {
    Fd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        // A missing file counts as empty, so the first write creates it. Other errors must stay
        // failures: otherwise a write would replace an unreadable file with just the new key.
        if (errno == ENOENT) return std::string();
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::size_t>(info.st_size) > kMaxFileBytes)
        return std::nullopt;
    std::string text;
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        text.append(chunk, static_cast<std::size_t>(got));
        // Checked again here because the file may grow after fstat.
        if (text.size() > kMaxFileBytes) return std::nullopt;
    }
    return text;
}

std::optional<std::string> ProfileFile::ReadText(std::string_view section,
                                                 std::string_view key) const {
    const auto text = Load();
    if (!text) return std::nullopt;
    return ProfileDocument(*text).Get(section, key);
}

bool ProfileFile::WriteText(std::string_view section, std::string_view key,
                            std::string_view value) {
    if (!IsStorable(section, key, value)) return false;
    const auto text = Load();
    if (!text) return false;
    ProfileDocument document(*text);
    document.Set(section, key, value);
    return ReplaceFileAtomically(path_, document.Text());
}

bool ProfileFile::WriteTexts(const std::vector<Entry>& entries) {
    const auto text = Load();
    if (!text) return false;
    ProfileDocument document(*text);
    bool all = true;
    // An entry that cannot be stored is skipped, not fatal: with one such among three, the other
    // two are written and the result is false.
    for (const Entry& entry : entries) {
        if (IsStorable(entry.section, entry.key, entry.value))
            document.Set(entry.section, entry.key, entry.value);
        else
            all = false;
    }
    // The replacement stands left of && so that it runs even when `all` is false.
    return ReplaceFileAtomically(path_, document.Text()) && all;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view text) {
    const std::string target = ResolveTarget(path);
    const std::string directory = DirectoryOf(target);
    std::string temporary;
    Fd fd(CreateTemporary(target, temporary));
    if (fd.get() < 0) return false;

    struct stat old {};
    // The temporary takes over the old file's permission bits, which the rename would otherwise
    // lose. With no old file it keeps those it was created with.
    const bool keepMode = ::stat(target.c_str(), &old) == 0;
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // an incomplete file.
    const bool written = (!keepMode || ::fchmod(fd.get(), old.st_mode & 07777) == 0) &&
                         WriteAll(fd.get(), text) && ::fsync(fd.get()) == 0;
    // Close comes first so that it runs even after a failed write. Any failure here removes the
    // temporary and leaves the target as it was.
    if (!fd.Close() || !written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename is durable once the directory is on disk; its failure does not undo it.
    Fd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return true;
}

}  // namespace tw
