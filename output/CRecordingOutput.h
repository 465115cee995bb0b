#pragma once
// The output side of one recording, as the conversion thread drives it: the writer, the file
// name of the current part, the byte counts, splitting into numbered parts and the periodic
// forced flush.
//
//   Start(settings, format)   at the start command, after the codec stream is open
//   WriteResult(data, n)      for every conversion result (n may be 0)
//   PassDone()                after every regular conversion pass (not the final one)
//   Finish(conversionOk)      at the stop, after the final pass and the codec's close
//
// Forced flushes (closePeriod > 0, WAV with header): the header is brought up to date after
// every closePeriod-th pass, so a crash leaves a file whose header describes all but the last
// passes. A pass of a compressed format may produce more than its share of bytes (an encoder
// hands out whole frames: 39 MP3 frames for one second of input now and then); a result that
// would leave more than closePeriod seconds of bytes, at the format's average byte rate, not
// described is written in two parts with a forced flush between them, the first part ending
// on a whole block. The header therefore never lags more than closePeriod seconds of bytes.
//
// Part names: "take.wav" continues in "take_0000000001.wav", "take_0000000002.wav", ...;
// numbers whose name exists already are skipped. A name without any "." in its last component
// gets the suffix appended ("take" -> "take_0000000001"). Every part is created exclusively,
// so a part is never a file that something else made, and locked while it is written.
//
// The first part is the file the main window prepared (SetPreparedFile: made exclusively and
// locked before the start), so that the recording writes into exactly the file that was made
// for it, whatever happened to the name meanwhile. Without one (tools, tests of the engine)
// Start creates the file at the name itself. The first part's lock is kept until Finish,
// also after splits, so that another run can tell the whole series is being recorded.
//
// Failures are handed to OutputEvents together with the writer's error code; the caller turns
// them into its error report. A split also tells OutputEvents whether the next part opened.
//
// Threads: every operation runs on the conversion thread, except FileName(), TotalBytes()
// and IsOpen(), which any thread may call.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/WaveFormat.h"
#include "output/COutputFile.h"
#include "output/RecordingSeries.h"
#include "platform/files/File.h"
#include "platform/sync/Mutex.h"
#include "resources/StringIds.h"

namespace tw {

// The writer operation that failed, as the string-table number of its report name.
enum class FileOperation : unsigned {
    Close = kIdsOutFileClose,  // close and forced flush
    Open = kIdsOutFileOpen,    // open, also of the next part
    Write = kIdsOutFileWrite,
};

class OutputEvents {
public:
    virtual ~OutputEvents() = default;
    // On the conversion thread. `code` is the writer's TakeLastError().
    virtual void OnFileError(FileOperation operation, const std::string& fileName,
                             std::uint32_t code) = 0;
    // A split happened; `opened` tells whether the next part is open (WM_FILE_SPLIT 0 / -1).
    virtual void OnSplit(bool opened) = 0;
};

// Copied from the shared record at each start.
struct OutputSettings {
    std::uint64_t splitSizeBytes = 0;     // 0 = no splitting
    std::int32_t fileType = 0;            // 0 = WAV with header, otherwise RAW
    std::int32_t closePeriodBuffers = 0;  // passes (buffers) between flushes; <= 0 never
};

// splitSizeBytes from the SplitSizeValue/SplitSizeUnit settings: value (sign-extended) times 1024
// per unit step (0 bytes ... 4 TB), in 64-bit arithmetic.
std::uint64_t SplitSizeBytes(std::int32_t splitSizeValue, std::int32_t splitSizeUnit);

class CRecordingOutput {
public:
    explicit CRecordingOutput(OutputEvents& events);

    // The path of the first part; set by the main window before each start.
    void SetFileName(const std::string& path);
    std::string FileName() const;
    // The file made for the first part (open, empty, locked), handed over with its path before
    // the start; the recording writes into it.
    void SetPreparedFile(files::File file);
    // A start that failed before it reached the file: the prepared file, made for nothing, is
    // removed (only while its name still names it) and closed.
    void DiscardPrepared();

    // Resets the counters and opens the first part. False (reported as Open) on failure.
    bool Start(const OutputSettings& settings, const WAVEFORMATEX_EXT* format);

    // Writes one conversion result and runs the split check. False when bytes were to be
    // written and the write failed (reported as Write); no split check then.
    bool WriteResult(const void* data, std::size_t byteCount);

    // The flush countdown after a regular pass. False when a forced flush failed (reported as
    // Close).
    bool PassDone();

    // Closes the last part with the INFO list (reported as Close on failure) and, when the
    // whole recording produced no data and `conversionOk` and the close succeeded, deletes
    // the file. False when the close failed.
    bool Finish(bool conversionOk);

    bool IsOpen() const { return file_.IsOpen(); }
    std::uint64_t TotalBytes() const { return totalBytes_.load(std::memory_order_relaxed); }
    std::uint64_t PartBytes() const { return partBytes_; }
    std::uint32_t PartNumber() const { return partNumber_; }
    COutputFile& File() { return file_; }

private:
    files::File TakePrepared();
    bool OpenCurrent();
    bool WritePiece(const std::uint8_t* data, std::size_t byteCount, std::size_t& written);
    // Brings the header up to date (reported as Close on failure).
    bool ForcedFlush();
    void SplitCheck(std::uint64_t byteCount);
    void Split();
    void SetCurrentName(const std::string& path);

    OutputEvents& events_;

    // conversion thread only
    COutputFile file_;
    std::string baseName_;  // the name of the first part, from which part names are made
    const WAVEFORMATEX_EXT* format_ = nullptr;
    OutputSettings settings_;
    std::uint64_t partBytes_ = 0;
    std::uint32_t partNumber_ = 0;
    std::int32_t flushCountdown_ = 0;
    bool noHeader_ = false;
    // The most bytes the header may leave undescribed (0 = no bound: no forced flushes or no
    // header), the block the first part of a cut result ends on, and the bytes written to the
    // current part since its header was last brought up to date.
    std::uint64_t lagLimitBytes_ = 0;
    std::uint32_t lagBlockBytes_ = 1;
    std::uint64_t undescribedBytes_ = 0;

    // written by the conversion thread (and the main window before a start), read by the
    // main window for its title: guarded by nameLock_
    mutable sync::Mutex nameLock_;
    std::string fileName_;
    files::File prepared_;  // handed over by the main window, taken by Start

    // conversion thread only: a second descriptor of the first part, which keeps its lock
    // from the start to Finish
    files::File seriesLock_;
    files::FileId firstId_;  // the first part of this recording; zero before it exists

    // written by the conversion thread, read by the main window for the size display; a
    // relaxed count is enough, nothing else is published through it
    std::atomic<std::uint64_t> totalBytes_{0};
};

}  // namespace tw
