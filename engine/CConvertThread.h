#pragma once
// The conversion thread: takes every buffer the recording thread has filled (filledSlots),
// converts it with a codec stream from the capture format to the output format, writes the
// result into the output file (splitting into parts and flushing as configured), gives the
// buffer back (freeSlots) and posts WM_CONV_PROGRESS with the milliseconds the buffer took.
// In pre-record mode (SetBufferMode(1)) it converts nothing and only keeps the last
// holdCount - 1 seconds in the ring, which a switch to record mode then writes first, oldest
// first. At the stop it converts every buffer already handed over, drains the codec, closes
// the file with the INFO list, and deletes it when the recording produced no data.
//
// Commands (CWorkerThread): RequestStart opens the stream and the file and answers
// WM_WORKER_STARTED(2); RequestStop drains and closes and answers WM_WORKER_STOPPED(2)
// (always, whatever failed). A stop request waits until no filled buffer is waiting. The
// thread never pauses. WM_FILE_SPLIT(0 / -1) follows each split. Failures are reported once
// per recording (ReportConvertError: WM_ENGINE_ERROR, then a box), which puts the state to -1.
//
// What it converts, capture and output format, it is given as one value (SetFormats) and
// keeps its own copy from the start command to the stop: the main window's format services
// are the window's own, and nothing they do reaches a running conversion.
//
// Threads:
// - main window's thread: constructor, Start/Stop/Request*/SetPriority/SetBufferMode, the
//   setters (before a start), the getters (any time, for display).
// - conversion thread: WorkLoop and the command bodies.
// The setters SetFileName, SetQuickMode and SetFormats take effect at the next start command;
// call them before RequestStart. SetBufferMode takes effect at the next buffer.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/CWorkerThread.h"
#include "engine/EngineErrorReport.h"
#include "formats/ConversionFormats.h"
#include "formats/WaveFormat.h"
#include "output/CRecordingOutput.h"
#include "platform/files/File.h"
#include "platform/sync/Mutex.h"

namespace tw {
namespace codec {
class CodecStream;
}  // namespace codec

class CConvertThread final : public CWorkerThread {
public:
    // state values (GetState)
    static constexpr std::int32_t kStateIdle = 0;        // no stream, no file
    static constexpr std::int32_t kStateOpen = 1;        // stream and file open, waiting
    static constexpr std::int32_t kStateStarting = 2;    // opening stream and file
    static constexpr std::int32_t kStateConverting = 3;  // converting one buffer
    static constexpr std::int32_t kStateError = -1;      // a failure was reported

    explicit CConvertThread(CBufferRing* ring);
    ~CConvertThread() override;

    // Frees the old buffers, copies bufferSize, bufferCount and holdCount from the ring and
    // allocates the staging and output buffers (2 x bufferSize each); -1 when that fails or
    // the thread is running already (Stop first). Then the base Start.
    int Start() override;

    // ---- recording (main window's thread) ----

    // The path of the output file (the expanded name); set before each start.
    void SetFileName(const std::string& path);
    // The path and the file made for it by the output location (open, empty, locked): the
    // recording writes into exactly this file. Set before each start; a start that fails
    // before the file removes it again.
    void SetOutputFile(const std::string& path, files::File file);
    // The current output file, advanced by splits. Any thread.
    std::string GetFileName() const;
    // The state while an output file is open, otherwise 0. Any thread.
    std::int32_t GetState() const;
    // Bytes written in this recording, all parts together. Any thread.
    std::uint64_t TotalBytes() const;
    // QuickConvMode (the Fast button): 1 opens a real-time (fast) codec stream when the codec
    // offers one; 0 the quality mode. Read at the start command.
    void SetQuickMode(int flag);
    int QuickMode() const;

    // ---- what is converted (main window's thread) ----

    // The capture and output formats of the next recording. Copied here; the next start
    // command takes the copy and the conversion thread keeps it until its stop. A start
    // before any formats were given fails.
    void SetFormats(const ConversionFormats& formats);
    // The formats the next start command takes.
    ConversionFormats Formats() const;
    // The codec driver of the recording's open stream; -1 while none is open. Any thread.
    int RecordingDriverId() const { return recordingDriver_.load(std::memory_order_acquire); }

    // The conversion report of this object (EngineErrorReport.h): silent while the state is
    // -1; otherwise WM_ENGINE_ERROR, state -1 and one box. Conversion thread or main window.
    void ReportConvertError(ConvertErrorKind kind, unsigned operationId, std::uint32_t code,
                            const std::string& text = {});

protected:
    int WorkLoop() override;
    int OnStart() override;
    int OnStop() override;
    int OnPause() override { return 0; }
    void ReleaseWork() override;

private:
    class Events;

    int ProcessBuffer();
    int HoldBuffer();
    int RecordBuffer();
    void ReleaseBuffer();
    int ConvertBuffer(bool final);
    int ConvertInto(const std::uint8_t* src, std::size_t srcBytes, bool final,
                    std::size_t& produced, std::size_t& srcUsed);
    int ConvertStaged(std::size_t& produced, int& calls);
    int ConvertRecorded(const wavein::WAVEHDR& header);
    int DrainStream();
    int OpenStreamAndFile();
    int OpenStream(bool realtime);
    bool RealtimePossible() const;
    void SetStateUnforced(std::int32_t value);

    // Written by the conversion thread (and set to -1 by the error report, on either thread),
    // read by the main window. A lone value: release stores and acquire loads, so whoever
    // reads a state also sees what its writer did before it; no other field is guarded by it.
    // The error state stays until the next start or stop stores over it (SetStateUnforced
    // never does).
    std::atomic<std::int32_t> state_{kStateIdle};
    // Set by the main window before a start, read by the conversion thread at the start.
    std::atomic<std::int32_t> quickMode_{0};
    std::atomic<std::int32_t> fileType_{0};

    // conversion thread only (the driver services open a stream of their own)
    std::unique_ptr<codec::CodecStream> stream_;
    std::unique_ptr<std::uint8_t[]> stagingBuffer_;  // allocated at Start (main window)
    std::unique_ptr<std::uint8_t[]> outputBuffer_;
    std::uint32_t stagingCapacity_ = 0;
    std::uint32_t outputCapacity_ = 0;
    std::uint32_t stagedBytes_ = 0;
    std::uint32_t tickStart_ = 0;
    std::uint32_t convertIndex_ = 0;
    int lastResult_ = 0;
    bool recordingStarted_ = false;  // a start command ran since the last stop
    bool outputStarted_ = false;     // ... and reached the output file

    // Held during the work for one buffer and during the final drain. Only the conversion
    // thread takes it, so it is never contended.
    sync::Mutex lock_;

    // The output side (file, parts, flush countdown, totals); its events turn into reports
    // and WM_FILE_SPLIT.
    std::unique_ptr<Events> events_;
    std::unique_ptr<CRecordingOutput> output_;

    // The formats of the next start: written by the main window, taken by the start
    // command, both under the lock.
    mutable sync::Mutex formatsLock_;
    ConversionFormats nextFormats_;
    bool formatsGiven_ = false;
    // The recording's formats: conversion thread only, from the start command to the stop
    // (the output helper writes the file header from `output`).
    ConversionFormats formats_;
    bool hasFormats_ = false;
    // The driver of stream_, -1 without one; written by the conversion thread.
    std::atomic<int> recordingDriver_{-1};
};

}  // namespace tw
