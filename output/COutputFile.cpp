/*
 * Writes one recording at a time: Open readies the file with a header for zero bytes, Write
 * appends at the current position, Flush and Close bring the header up to the size the file then
 * has. Each of these clears failed_ on entry, and the steps report through Fail, so only the first
 * error code of a call survives. The caller fetches that code with TakeLastError.
 */
#include "output/COutputFile.h"

namespace tw {

COutputFile::~COutputFile() {
    if (file_.IsOpen()) Close(true);
}

void COutputFile::Fail(int error) {
    if (!failed_) {
        failed_ = true;
        lastError_ = static_cast<std::uint32_t>(error);
    }
}

std::uint32_t COutputFile::TakeLastError() {
    const std::uint32_t code = lastError_;
    lastError_ = 0;
    return code;
}

std::uint64_t COutputFile::CurrentSize() const {
    std::uint64_t size = 0;
    file_.Size(size);
    return size;
}

// The data size comes from the file itself, not from a running count, so bytes of a partly failed
// Write are included.
bool COutputFile::RewriteHeader(bool withInfo) {
    std::uint64_t size = 0;
    if (const int error = file_.Size(size); error != 0) {
        Fail(error);
        return false;
    }
    if (!header_.Write(&file_, size, format_, withInfo)) {
        Fail(header_.LastErrorCode());
        return false;
    }
    return true;
}

bool COutputFile::Open() {
    failed_ = false;
    if (file_.IsOpen()) {
        lastError_ = kErrorAlreadyOpen;
        return false;
    }
    // Cleared first, so a failed creation does not leave the previous file's identity behind.
    identity_ = files::FileId{};
    if (given_.IsOpen()) {
        file_ = std::move(given_);
        file_.Identity(identity_);
        int error = file_.Truncate(0);
        // Truncating does not move the file position; without the seek, a later write could leave
        // a gap at the start.
        if (error == 0) error = file_.SeekTo(0);
        if (error != 0) {
            Fail(error);
            file_.Close();
            return false;
        }
    } else if (const int error = file_.Create(name_); error != 0) {
        Fail(error);
        return false;
    } else {
        file_.Identity(identity_);
    }
    open_.store(true, std::memory_order_release);
    if (!noHeader_) {
        if (!header_.Write(&file_, 0, format_, false)) {
            Fail(header_.LastErrorCode());
            // Close clears failed_, so an error inside it would replace the header's code.
            const std::uint32_t kept = lastError_;
            Close(false);
            lastError_ = kept;
            return false;
        }
    }
    return true;
}

bool COutputFile::Write(const void* data, std::size_t byteCount, std::size_t& bytesWritten) {
    failed_ = false;
    bytesWritten = 0;
    if (!file_.IsOpen()) {
        lastError_ = EBADF;
        return false;
    }
    if (const int error = file_.Write(data, byteCount, bytesWritten); error != 0) {
        Fail(error);
        return false;
    }
    return true;
}

bool COutputFile::Flush() {
    failed_ = false;
    if (!file_.IsOpen()) {
        lastError_ = EBADF;
        return false;
    }
    if (const int error = file_.Sync(); error != 0) Fail(error);
    // A file whose folder was removed meanwhile takes every write and every flush, and is
    // gone when closed: say so now, while the recording can still be stopped.
    if (const int error = file_.CheckLinked(); error != 0) Fail(error);
    if (!noHeader_) RewriteHeader(false);
    // Runs even after a failed step, because the next Write appends wherever the position is.
    if (const int error = file_.SeekToEnd(); error != 0) Fail(error);
    return !failed_;
}

bool COutputFile::Close(bool writeInfo) {
    failed_ = false;
    if (!file_.IsOpen()) return true;
    // Closing the last descriptor of a deleted file discards the recording: not a success.
    if (const int error = file_.CheckLinked(); error != 0) Fail(error);
    if (!noHeader_) RewriteHeader(writeInfo);
    if (const int error = file_.Close(); error != 0) Fail(error);
    // Cleared even when a step above failed.
    open_.store(false, std::memory_order_release);
    return !failed_;
}

}  // namespace tw
