#pragma once
// One open file, owned exactly once (the descriptor is closed by the destructor).
//
// Every operation returns 0 on success or the errno value of the failing system call, so a
// caller can keep the first failing step's code without consulting errno afterwards.
// A File is used by one thread at a time; it is not shared.
//
// Sizes and offsets are bytes, 64-bit.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tw::files {

// Which file an open descriptor or a name refers to: the device and inode numbers.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
};

class File {
public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    // Creates `path` for reading and writing, truncating an existing file to zero bytes
    // (mode 0666 before the umask), and tells the kernel that it is written sequentially.
    // Fails with EBUSY when this object already holds a file.
    int Create(const std::string& path);

    // Creates `path` for reading and writing only when nothing exists under that name (EEXIST
    // otherwise, also for a dangling link: a link is never followed), mode 0666 before the
    // umask. The file made is new and empty, and nobody else has it open.
    int CreateExclusive(const std::string& path);

    bool IsOpen() const { return fd_ >= 0; }

    // Takes the file's exclusive advisory lock (flock). Another run's check whether the file
    // is being recorded holds a shared lock for a moment: that is waited out (for up to two
    // seconds); EWOULDBLOCK when another open still holds a lock then. Held until every
    // duplicate of this descriptor is closed. Recordings hold it so that another run can tell
    // a file is being recorded.
    int LockExclusive();

    // A second descriptor for the same open file (sharing position and lock) into `copy`,
    // which must be closed.
    int Duplicate(File& copy) const;

    // The device and inode of the open file.
    int Identity(FileId& id) const;

    // Writes `byteCount` bytes at the current position. Normally one system call; a short
    // write (a full disk, a signal) is continued until every byte is written or a call fails.
    // `bytesWritten` receives what reached the file, also on failure. EBADF when not open.
    int Write(const void* data, std::size_t byteCount, std::size_t& bytesWritten);

    // Moves the position to `offset` from the start, or to the end of the file.
    int SeekTo(std::uint64_t offset);
    int SeekToEnd();

    // The size of the file as the system sees it now.
    int Size(std::uint64_t& byteCount) const;

    // Cuts the file to `byteCount` bytes (the position is not moved).
    int Truncate(std::uint64_t byteCount);

    // Pushes the file's data and metadata to the storage device (fsync).
    int Sync();

    // 0 while the open file still has a name in the file system; ENOENT once its last name is
    // gone (the file deleted, or its folder removed, while it was open). Writes to such a file
    // still succeed, but nothing of it remains once it is closed.
    int CheckLinked() const;

    // Closes the descriptor. The object is closed afterwards even when close() reported an
    // error (the descriptor is gone either way on Linux).
    int Close();

private:
    int OpenNew(const std::string& path, int extraFlags);

    int fd_ = -1;
};

}  // namespace tw::files
