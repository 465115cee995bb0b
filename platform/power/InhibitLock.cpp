/*
 * Passes ownership of a descriptor on, closing the one held before unless both are the same
 * number.
 */
#include "platform/power/InhibitLock.h"

#include <unistd.h>

namespace tw {

InhibitLock& InhibitLock::operator=(InhibitLock&& other) noexcept {
    if (this != &other) {
        Reset(other.fd_);
        other.fd_ = -1;
    }
    return *this;
}

void InhibitLock::Reset(int fd) {
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd;
}

}  // namespace tw
