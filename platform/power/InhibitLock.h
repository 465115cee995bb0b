#pragma once
// Owns the file descriptor of a power-management inhibitor lock: the lock holds while the
// descriptor is open. Move-only; closing happens on Release() or destruction.
// One thread at a time per object.

namespace tw {

class InhibitLock {
public:
    InhibitLock() = default;
    explicit InhibitLock(int fd) : fd_(fd) {}
    ~InhibitLock() { Release(); }

    InhibitLock(InhibitLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    InhibitLock& operator=(InhibitLock&& other) noexcept;
    InhibitLock(const InhibitLock&) = delete;
    InhibitLock& operator=(const InhibitLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    // Takes ownership of fd (closing the one held before).
    void Reset(int fd);
    // Closes the descriptor: the lock ends.
    void Release() { Reset(-1); }

private:
    int fd_ = -1;
};

}  // namespace tw
