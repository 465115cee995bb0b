#pragma once
// The output file writer: creates one file, appends each conversion result with one system
// write, keeps the WAV header current (CWaveHeader), flushes on request and closes.
//
// Owned and used by the conversion thread. IsOpen() may be read from any thread.
//
// Error bookkeeping: every operation starts as successful and runs all its steps; the first
// failing step makes the result false and keeps its errno in lastError; later failures of the
// same operation leave lastError alone. TakeLastError() hands the code over and resets it.
// Two codes are the writer's own: kErrorAlreadyOpen (Open while a file is open) and EBADF
// (Write while no file is open).
//
// RAW output (SetNoHeader(true)) never gets a header: Flush only syncs and moves to the end,
// Close only closes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "formats/WaveFormat.h"
#include "output/CWaveHeader.h"
#include "platform/files/File.h"

namespace tw {

class COutputFile {
public:
    static constexpr std::uint32_t kErrorAlreadyOpen = 0xE0000003u;

    COutputFile() = default;
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;
    // Closes a file still open, with the INFO list.
    virtual ~COutputFile();

    // Set before every Open. `format` must outlive the open file (not owned).
    void SetName(const std::string& path) { name_ = path; }
    void SetNoHeader(bool noHeader) { noHeader_ = noHeader; }
    void SetFormat(const WAVEFORMATEX_EXT* format) { format_ = format; }
    const std::string& Name() const { return name_; }
    // The file the next Open records into instead of creating one at the name: open, made by
    // the caller for this recording (exclusively, so that it is nobody else's). Open truncates
    // it to nothing first. Given once per Open; a file given to a writer that is not opened
    // again is closed with the writer.
    void SetFile(files::File file) { given_ = std::move(file); }

    // Creates the file (an existing one is truncated), or takes the one given by SetFile, and,
    // unless noHeader, writes the header of an empty file; the position is then the end of the
    // file. A failed header write closes the file again.
    bool Open();

    // Appends `byteCount` bytes; `bytesWritten` receives what reached the file (also on a
    // failure such as a full disk).
    bool Write(const void* data, std::size_t byteCount, std::size_t& bytesWritten);

    // fsync, then (unless noHeader) the header for the current size, then to the end again.
    // Fails with ENOENT when the file has lost its name meanwhile (deleted while open).
    bool Flush();

    // The header for the current size (with the INFO list when `writeInfo`), then closes.
    // Closed afterwards whatever failed. Without an open file: true, nothing done. Fails with
    // ENOENT when the file was deleted while open, since nothing of it is kept.
    bool Close(bool writeInfo);

    bool IsOpen() const { return open_.load(std::memory_order_acquire); }

    std::uint32_t TakeLastError();

    // The size of the open file, 0 when closed.
    std::uint64_t CurrentSize() const;

    // The device and inode of the file last opened (kept after the close), so that the caller
    // can remove exactly that file and never another one put under its name meanwhile.
    const files::FileId& Identity() const { return identity_; }

private:
    void Fail(int error);
    bool RewriteHeader(bool withInfo);

    // conversion thread only
    std::string name_;
    files::File file_;
    files::File given_;
    files::FileId identity_;
    const WAVEFORMATEX_EXT* format_ = nullptr;
    bool noHeader_ = false;
    std::uint32_t lastError_ = 0;
    bool failed_ = false;  // the current operation has failed already
    CWaveHeader header_;

    // written by the conversion thread after each open and close, read by any thread
    std::atomic<bool> open_{false};
};

}  // namespace tw
