#include "platform/files/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/files/FaultInjection.h"

namespace tw::files {
namespace {

// Test hook state (FaultInjection.h). faultCode 0 = off. bytesLeft is consumed by writes.
std::atomic<int> faultCode{0};
std::atomic<std::uint64_t> faultBytesLeft{0};

// How many of `wanted` bytes the injected fault lets through; sets `fail` when the write
// must fail after those.
std::size_t AllowedByFault(std::size_t wanted, int& fail) {
    fail = faultCode.load(std::memory_order_acquire);
    if (fail == 0) return wanted;
    std::uint64_t left = faultBytesLeft.load(std::memory_order_acquire);
    for (;;) {
        const std::uint64_t take = left < wanted ? left : wanted;
        // On failure the exchange reloads `left` and the share is worked out again, so concurrent
        // writers cannot spend the same bytes twice. With 100 left and 300 wanted, 100 pass and
        // `fail` keeps its code.
        if (faultBytesLeft.compare_exchange_weak(left, left - take)) {
            if (take == wanted) fail = 0;
            return static_cast<std::size_t>(take);
        }
    }
}

// Test hook state of Sync and Close: errorCode 0 = off; times left, kEveryCall = no end.
struct CallFault {
    std::atomic<int> errorCode{0};
    std::atomic<int> timesLeft{0};
};
CallFault callFaults[2];

CallFault& FaultOf(FileCall call) { return callFaults[call == FileCall::Sync ? 0 : 1]; }

// The error the call must fail with, or 0.
int TakeCallFault(FileCall call) {
    CallFault& fault = FaultOf(call);
    const int code = fault.errorCode.load(std::memory_order_acquire);
    if (code == 0) return 0;
    int left = fault.timesLeft.load(std::memory_order_acquire);
    for (;;) {
        if (left == kEveryCall) return code;
        // Used up: the code is still set, but calls succeed again.
        if (left <= 0) return 0;
        if (fault.timesLeft.compare_exchange_weak(left, left - 1)) return code;
    }
}

}  // namespace

void InjectCallFault(FileCall call, int errorCode, int times) {
    CallFault& fault = FaultOf(call);
    fault.timesLeft.store(times, std::memory_order_release);
    fault.errorCode.store(errorCode, std::memory_order_release);
}

void ClearCallFaults() {
    // The counts can stay, since they are not read while the code is 0 and InjectCallFault sets
    // them anew.
    for (CallFault& fault : callFaults) fault.errorCode.store(0, std::memory_order_release);
}

void InjectWriteFault(int errorCode, std::uint64_t bytesAllowed) {
    faultBytesLeft.store(bytesAllowed, std::memory_order_release);
    faultCode.store(errorCode, std::memory_order_release);
}

void ClearWriteFault() { faultCode.store(0, std::memory_order_release); }

File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // An error from this close is dropped, as in the destructor. A caller who needs it must
        // call Close first.
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

File::~File() { Close(); }

int File::Create(const std::string& path) { return OpenNew(path, O_TRUNC); }

int File::CreateExclusive(const std::string& path) { return OpenNew(path, O_EXCL); }

int File::OpenNew(const std::string& path, int extraFlags) {
    if (fd_ >= 0) return EBUSY;
    if (path.find('\0') != std::string::npos) return EINVAL;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | extraFlags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    // Only a hint; a file system that ignores it changes nothing.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    fd_ = fd;
    return 0;
}

int File::LockExclusive() {
    if (fd_ < 0) return EBADF;
    // A check by another run (IsLockedByOther) takes the lock shared and gives it back at
    // once; failing then would leave a recording unmarked, free for another run to replace.
    constexpr int kTries = 2000;  // 1 ms apart
    for (int tries = 0;; ++tries) {
        int r;
        do {
            r = ::flock(fd_, LOCK_EX | LOCK_NB);
        } while (r != 0 && errno == EINTR);
        if (r == 0) return 0;
        if (errno != EWOULDBLOCK || tries == kTries) return errno;
        ::usleep(1000);
    }
}

int File::Duplicate(File& copy) const {
    if (fd_ < 0) return EBADF;
    if (copy.fd_ >= 0) return EBUSY;
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return errno;
    copy.fd_ = fd;
    return 0;
}

int File::Identity(FileId& id) const {
    id = FileId{};
    if (fd_ < 0) return EBADF;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    return 0;
}

int File::Write(const void* data, std::size_t byteCount, std::size_t& bytesWritten) {
    bytesWritten = 0;
    if (fd_ < 0) return EBADF;
    int injected = 0;
    std::size_t allowed = byteCount;
    if (faultCode.load(std::memory_order_acquire) != 0) {
        // Like a full disk: rewriting bytes the file already holds needs no new space.
        struct stat st {};
        const off_t position = ::lseek(fd_, 0, SEEK_CUR);
        std::size_t inPlace = 0;
        if (position >= 0 && ::fstat(fd_, &st) == 0 && st.st_size > position) {
            inPlace = static_cast<std::size_t>(st.st_size - position);
        }
        // Just the part beyond the current end uses up the allowance. In a file of 100 bytes at
        // position 60, a write of 50 has 40 in place and needs 10 more. If 4 are left, 44 bytes
        // are written and the injected code is returned.
        if (inPlace < byteCount) allowed = inPlace + AllowedByFault(byteCount - inPlace, injected);
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (bytesWritten < allowed) {
        const ssize_t n = ::write(fd_, bytes + bytesWritten, allowed - bytesWritten);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;  // a regular file never accepts nothing without an error
        bytesWritten += static_cast<std::size_t>(n);
    }
    return injected;
}

int File::SeekTo(std::uint64_t offset) {
    if (fd_ < 0) return EBADF;
    // off_t is signed, so a larger value would turn negative in the cast.
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) return EINVAL;
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

int File::SeekToEnd() {
    if (fd_ < 0) return EBADF;
    return ::lseek(fd_, 0, SEEK_END) < 0 ? errno : 0;
}

int File::Size(std::uint64_t& byteCount) const {
    byteCount = 0;
    if (fd_ < 0) return EBADF;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno;
    byteCount = static_cast<std::uint64_t>(st.st_size);
    return 0;
}

int File::Truncate(std::uint64_t byteCount) {
    if (fd_ < 0) return EBADF;
    int r;
    do {
        r = ::ftruncate(fd_, static_cast<off_t>(byteCount));
    } while (r != 0 && errno == EINTR);
    return r != 0 ? errno : 0;
}

int File::Sync() {
    if (fd_ < 0) return EBADF;
    if (const int injected = TakeCallFault(FileCall::Sync); injected != 0) return injected;
    int r;
    do {
        r = ::fsync(fd_);
    } while (r != 0 && errno == EINTR);
    return r != 0 ? errno : 0;
}

int File::CheckLinked() const {
    if (fd_ < 0) return EBADF;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno;
    return st.st_nlink == 0 ? ENOENT : 0;
}

int File::Close() {
    // Returns before TakeCallFault, so closing a File that is not open uses up no injected fault.
    if (fd_ < 0) return 0;
    const int fd = fd_;
    // Cleared before the close, so a later Close or the destructor cannot close the number again.
    fd_ = -1;
    const int injected = TakeCallFault(FileCall::Close);
    // Never retried: after close() the descriptor may already belong to someone else.
    const int result = ::close(fd) != 0 && errno != EINTR ? errno : 0;
    // The descriptor has really been closed by now, even when an injected error is reported.
    return injected != 0 ? injected : result;
}

}  // namespace tw::files
