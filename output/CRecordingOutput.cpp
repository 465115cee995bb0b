#include "output/CRecordingOutput.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/files/Paths.h"

namespace tw {

std::uint64_t SplitSizeBytes(std::int32_t splitSizeValue, std::int32_t splitSizeUnit) {
    // Sign-extended as stored; a negative value becomes a huge size, as it always did.
    std::uint64_t size = static_cast<std::uint64_t>(static_cast<std::int64_t>(splitSizeValue));
    for (std::int32_t step = 0; step < splitSizeUnit && step < 4; ++step) size *= 1024;
    return size;
}

CRecordingOutput::CRecordingOutput(OutputEvents& events) : events_(events) {}

void CRecordingOutput::SetCurrentName(const std::string& path) {
    std::lock_guard<sync::Mutex> lock(nameLock_);
    fileName_ = path;
}

void CRecordingOutput::SetFileName(const std::string& path) {
    SetCurrentName(path);
    baseName_ = path;
}

std::string CRecordingOutput::FileName() const {
    std::lock_guard<sync::Mutex> lock(nameLock_);
    return fileName_;
}

void CRecordingOutput::SetPreparedFile(files::File file) {
    std::lock_guard<sync::Mutex> lock(nameLock_);
    prepared_ = std::move(file);
}

files::File CRecordingOutput::TakePrepared() {
    std::lock_guard<sync::Mutex> lock(nameLock_);
    return std::move(prepared_);
}

void CRecordingOutput::DiscardPrepared() {
    files::File prepared = TakePrepared();
    if (!prepared.IsOpen()) return;
    files::FileId id;
    std::uint64_t size = 0;
    if (prepared.Identity(id) == 0 && prepared.Size(size) == 0 && size == 0) {
        files::RemoveIfSame(FileName(), id);
    }
}

bool CRecordingOutput::OpenCurrent() {
    file_.SetName(FileName());
    file_.SetNoHeader(noHeader_);
    file_.SetFormat(format_);
    if (file_.Open()) return true;
    events_.OnFileError(FileOperation::Open, file_.Name(), file_.TakeLastError());
    return false;
}

bool CRecordingOutput::Start(const OutputSettings& settings, const WAVEFORMATEX_EXT* format) {
    settings_ = settings;
    format_ = format;
    totalBytes_.store(0, std::memory_order_relaxed);
    partBytes_ = 0;
    partNumber_ = 0;
    flushCountdown_ = settings.closePeriodBuffers;
    noHeader_ = settings.fileType != 0;
    baseName_ = FileName();
    lagLimitBytes_ = 0;
    lagBlockBytes_ = 1;
    undescribedBytes_ = 0;
    seriesLock_.Close();
    firstId_ = files::FileId{};
    files::File first = TakePrepared();
    if (!first.IsOpen()) {
        if (const int error = first.Create(FileName()); error != 0) {
            events_.OnFileError(FileOperation::Open, FileName(), static_cast<std::uint32_t>(error));
            return false;
        }
        first.LockExclusive();
    }
    first.Identity(firstId_);
    first.Duplicate(seriesLock_);
    file_.SetFile(std::move(first));
    if (settings.closePeriodBuffers > 0 && !noHeader_ && format != nullptr) {
        lagLimitBytes_ = static_cast<std::uint64_t>(format->format.nAvgBytesPerSec) *
                         static_cast<std::uint64_t>(settings.closePeriodBuffers);
        lagBlockBytes_ = format->format.nBlockAlign > 1 ? format->format.nBlockAlign : 1;
    }
    return OpenCurrent();
}

bool CRecordingOutput::ForcedFlush() {
    // Counted as described whatever the outcome: a failing flush is reported once per try
    // and must not be retried for every piece.
    undescribedBytes_ = 0;
    // After a failed split there is no file: its writes are reported already.
    if (!file_.IsOpen() || file_.Flush()) return true;
    events_.OnFileError(FileOperation::Close, FileName(), file_.TakeLastError());
    return false;
}

bool CRecordingOutput::WritePiece(const std::uint8_t* data, std::size_t byteCount,
                                  std::size_t& written) {
    written = 0;
    if (lagLimitBytes_ != 0 && undescribedBytes_ + byteCount > lagLimitBytes_) {
        std::uint64_t room =
            lagLimitBytes_ > undescribedBytes_ ? lagLimitBytes_ - undescribedBytes_ : 0;
        room -= room % lagBlockBytes_;
        if (room == 0 && undescribedBytes_ > 0) {
            // Nothing more fits behind the header: describe what is there first.
            ForcedFlush();
            room = lagLimitBytes_ - lagLimitBytes_ % lagBlockBytes_;
        }
        if (room != 0 && room < byteCount) {
            std::size_t first = 0;
            const bool ok = file_.Write(data, static_cast<std::size_t>(room), first);
            written = first;
            undescribedBytes_ += first;
            if (!ok) return false;
            ForcedFlush();
            data += first;
            byteCount -= first;
        }
    }
    std::size_t rest = 0;
    const bool ok = file_.Write(data, byteCount, rest);
    written += rest;
    undescribedBytes_ += rest;
    return ok;
}

bool CRecordingOutput::WriteResult(const void* data, std::size_t byteCount) {
    std::size_t written = 0;
    const bool ok = WritePiece(static_cast<const std::uint8_t*>(data), byteCount, written);
    if (ok && written > 0) {
        totalBytes_.fetch_add(written, std::memory_order_relaxed);
        SplitCheck(written);
        return true;
    }
    if (byteCount > 0) {
        events_.OnFileError(FileOperation::Write, FileName(), file_.TakeLastError());
        return false;
    }
    SplitCheck(0);
    return true;
}

void CRecordingOutput::SplitCheck(std::uint64_t byteCount) {
    partBytes_ += byteCount;
    if (settings_.splitSizeBytes != 0 && partBytes_ >= settings_.splitSizeBytes) Split();
}

void CRecordingOutput::Split() {
    if (!file_.Close(false)) {
        events_.OnFileError(FileOperation::Close, FileName(), file_.TakeLastError());
    }
    // Created exclusively: a name that exists (a file of an earlier recording, or one made
    // just now by another program) is skipped, never truncated.
    std::string candidate;
    files::File part;
    int error = 0;
    do {
        ++partNumber_;
        candidate = PartName(baseName_, partNumber_);
        error = part.CreateExclusive(candidate);
    } while (error == EEXIST && partNumber_ != UINT32_MAX);
    SetCurrentName(candidate);
    partBytes_ = 0;
    undescribedBytes_ = 0;  // the next part starts with its header
    if (error != 0) {
        events_.OnFileError(FileOperation::Open, candidate, static_cast<std::uint32_t>(error));
        events_.OnSplit(false);
        return;
    }
    part.LockExclusive();
    file_.SetFile(std::move(part));
    events_.OnSplit(OpenCurrent());
}

bool CRecordingOutput::PassDone() {
    if (settings_.closePeriodBuffers <= 0) return true;
    if (--flushCountdown_ > 0) return true;
    flushCountdown_ = settings_.closePeriodBuffers;
    return ForcedFlush();
}

bool CRecordingOutput::Finish(bool conversionOk) {
    const bool closed = file_.Close(true);
    if (!closed) events_.OnFileError(FileOperation::Close, FileName(), file_.TakeLastError());
    // A recording that produced no data leaves no file (neither ours nor the empty one of the
    // test creation before the start).
    // (No data means no split: the current file is the first part.)
    if (conversionOk && closed && TotalBytes() == 0 && firstId_ != files::FileId{}) {
        files::RemoveIfSame(FileName(), firstId_);
    }
    seriesLock_.Close();
    return closed;
}

}  // namespace tw
