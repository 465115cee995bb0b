#include "engine/CConvertThread.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <utility>

#include "engine/EngineMessages.h"
#include "formats/WaveFormatRecord.h"
#include "platform/codec/CodecManager.h"
#include "platform/codec/CodecResult.h"
#include "platform/codec/CodecStream.h"
#include "platform/sync/Clock.h"

namespace tw {
namespace {

constexpr int kMaxConvertCalls = 10;

// A file report's error code, already taken from the writer by the output helper.
class TakenError final : public WriterErrorSource {
public:
    explicit TakenError(std::uint32_t code) : code_(code) {}
    std::uint32_t TakeLastError() override { return std::exchange(code_, 0); }

private:
    std::uint32_t code_;
};

}  // namespace

// The output helper's events: file failures become conversion reports, splits WM_FILE_SPLIT.
class CConvertThread::Events final : public OutputEvents {
public:
    explicit Events(CConvertThread& owner) : owner_(owner) {}
    void OnFileError(FileOperation operation, const std::string& fileName,
                     std::uint32_t code) override {
        TakenError error(code);
        tw::ReportConvertError(owner_.state_, owner_.Owner(), owner_.Boxes(),
                               ConvertErrorKind::File, static_cast<unsigned>(operation), 0, &error,
                               fileName);
    }
    void OnSplit(bool opened) override { owner_.Post(WM_FILE_SPLIT, opened ? 0 : -1, 0); }

private:
    CConvertThread& owner_;
};

CConvertThread::CConvertThread(CBufferRing* ring)
    : CWorkerThread(ring),
      events_(std::make_unique<Events>(*this)),
      output_(std::make_unique<CRecordingOutput>(*events_)) {
    workerId_ = kConvertWorkerId;
}

CConvertThread::~CConvertThread() {
    Stop();
    // A file still open (the thread ended without a stop command) is closed by the output
    // helper's writer with its INFO list.
}

int CConvertThread::Start() {
    // The running thread works in the buffers: they are replaced only between threads.
    if (HasThread() || !ring_) return -1;
    ReleaseWork();
    bufferSize_ = ring_->bufferSize;
    bufferCount_ = ring_->bufferCount;
    holdCount_ = ring_->holdCount;
    const std::uint64_t capacity = 2ull * bufferSize_;
    if (capacity == 0 || capacity > UINT32_MAX) return -1;
    stagingCapacity_ = static_cast<std::uint32_t>(capacity);
    stagingBuffer_.reset(new (std::nothrow) std::uint8_t[stagingCapacity_]);
    outputBuffer_.reset(new (std::nothrow) std::uint8_t[stagingCapacity_]);
    if (!stagingBuffer_ || !outputBuffer_) {
        ReleaseWork();
        return -1;
    }
    outputCapacity_ = stagingCapacity_;
    return CWorkerThread::Start();
}

void CConvertThread::ReleaseWork() {
    stagingBuffer_.reset();
    outputBuffer_.reset();
    stagingCapacity_ = 0;
    outputCapacity_ = 0;
    stagedBytes_ = 0;
}

// ---- recording values -------------------------------------------------------------------

void CConvertThread::SetFileName(const std::string& path) { output_->SetFileName(path); }
void CConvertThread::SetOutputFile(const std::string& path, files::File file) {
    output_->SetFileName(path);
    output_->SetPreparedFile(std::move(file));
}
std::string CConvertThread::GetFileName() const { return output_->FileName(); }

std::int32_t CConvertThread::GetState() const {
    return output_->IsOpen() ? state_.load(std::memory_order_acquire) : kStateIdle;
}

std::uint64_t CConvertThread::TotalBytes() const { return output_->TotalBytes(); }

void CConvertThread::SetQuickMode(int flag) { quickMode_.store(flag, std::memory_order_relaxed); }
int CConvertThread::QuickMode() const { return quickMode_.load(std::memory_order_relaxed); }

void CConvertThread::SetFormats(const ConversionFormats& formats) {
    sync::SingleLock lock(formatsLock_);
    nextFormats_ = formats;
    formatsGiven_ = true;
}

ConversionFormats CConvertThread::Formats() const {
    sync::SingleLock lock(formatsLock_);
    return nextFormats_;
}

void CConvertThread::ReportConvertError(ConvertErrorKind kind, unsigned operationId,
                                        std::uint32_t code, const std::string& text) {
    tw::ReportConvertError(state_, Owner(), Boxes(), kind, operationId, code, nullptr,
                           kind == ConvertErrorKind::Text ? text : output_->FileName());
}

void CConvertThread::SetStateUnforced(std::int32_t value) {
    std::int32_t current = state_.load(std::memory_order_acquire);
    while (current != kStateError &&
           !state_.compare_exchange_weak(current, value, std::memory_order_acq_rel)) {
    }
}

// ---- the conversion thread --------------------------------------------------------------

int CConvertThread::WorkLoop() {
    sync::Waitable* list[] = {filledSlots_, &quitRequest_, &startRequest_, &stopRequest_};
    constexpr int kFilledSlots = 0;
    constexpr int kStartRequest = 2;
    constexpr int kStopRequest = 3;
    int failed = 0;
    for (;;) {
        const int r = sync::WaitForAny(list, std::size(list), sync::kInfinite);
        if (r == kStartRequest) {
            failed = 0;
            ExecuteStart();
        }
        if (r == kStopRequest) ExecuteStop();
        if (quitRequest_.IsSet()) return 0;
        if (r == kFilledSlots) {
            if (failed == 0) {
                sync::SingleLock lock(lock_);
                failed = ProcessBuffer();
            } else {
                // The stop is under way; the buffer stays with us, so the recorder soon
                // counts lost pieces instead of feeding a converter that cannot write.
                ReportConvertError(ConvertErrorKind::Message, kIdsAudioDataOutput,
                                   kIdsConversionOrWritingError);
            }
        }
    }
}

int CConvertThread::ProcessBuffer() {
    tickStart_ = sync::TickCount();
    pending_.fetch_add(1, std::memory_order_relaxed);
    const int result = BufferMode() == 1 ? HoldBuffer() : RecordBuffer();
    Post(WM_CONV_PROGRESS, convertIndex_,
         static_cast<std::intptr_t>(sync::TickCount() - tickStart_));
    return result;
}

int CConvertThread::HoldBuffer() {
    if (pending_.load(std::memory_order_relaxed) >= holdCount_) ReleaseBuffer();
    return 0;
}

int CConvertThread::RecordBuffer() {
    const int result = ConvertBuffer(false);
    if (pending_.load(std::memory_order_relaxed) > 1) {
        // Buffers held from pre-record mode wait behind this one: wake again at once for the
        // next, oldest first, before the newer buffers.
        filledSlots_->Release(1);
        pending_.fetch_sub(1, std::memory_order_relaxed);
    }
    ReleaseBuffer();
    return result;
}

void CConvertThread::ReleaseBuffer() {
    convertIndex_ = (convertIndex_ + 1) % bufferCount_;
    freeSlots_->Release(1);
    pending_.fetch_sub(1, std::memory_order_relaxed);
}

// One conversion call into the output buffer behind what this buffer has produced so far;
// a codec failure is reported and counts as nothing consumed or produced.
int CConvertThread::ConvertInto(const std::uint8_t* src, std::size_t srcBytes, bool final,
                                std::size_t& produced, std::size_t& srcUsed) {
    std::size_t dstUsed = 0;
    srcUsed = 0;
    const unsigned flags = codec::kConvertBlockAlign | (final ? codec::kConvertEnd : 0u);
    lastResult_ = stream_->Convert(src, srcBytes, outputBuffer_.get() + produced,
                                   outputCapacity_ - produced, flags, srcUsed, dstUsed);
    if (lastResult_ != codec::kOk) {
        ReportConvertError(ConvertErrorKind::Codec, kIdsAcmStreamConvert,
                           static_cast<std::uint32_t>(lastResult_));
        srcUsed = 0;
        return -1;
    }
    produced += dstUsed;
    return 0;
}

// Converts the staged bytes while the codec takes them; what it leaves, less than a block or
// what did not fit, moves to the front of the staging buffer.
int CConvertThread::ConvertStaged(std::size_t& produced, int& calls) {
    int result = 0;
    while (result == 0 && stagedBytes_ > 0 && calls < kMaxConvertCalls) {
        ++calls;
        std::size_t srcUsed = 0;
        result = ConvertInto(stagingBuffer_.get(), stagedBytes_, false, produced, srcUsed);
        srcUsed = std::min<std::size_t>(srcUsed, stagedBytes_);
        stagedBytes_ -= static_cast<std::uint32_t>(srcUsed);
        if (stagedBytes_ > 0 && srcUsed > 0)
            std::memmove(stagingBuffer_.get(), stagingBuffer_.get() + srcUsed, stagedBytes_);
        if (srcUsed == 0) break;
    }
    return result;
}

// The end of the recording: the staged remainder and the codec's buffered audio, each call's
// result written as it comes, while the drain still produces output.
int CConvertThread::DrainStream() {
    int result = 0;
    for (int call = 0; call < kMaxConvertCalls; ++call) {
        std::size_t produced = 0;
        std::size_t srcUsed = 0;
        if (ConvertInto(stagingBuffer_.get(), stagedBytes_, true, produced, srcUsed) != 0)
            result -= 1;
        stagedBytes_ = 0;  // the end call takes every byte
        if (!output_->WriteResult(outputBuffer_.get(), produced)) result -= 1;
        if (produced == 0 || result != 0) break;
    }
    return result;
}

// The captured samples go to the codec straight from the ring's buffer. Only the codec's
// remainder of less than one block is staged, and completed from the next buffer before that
// buffer is converted; everything the buffer produces is written at once.
int CConvertThread::ConvertRecorded(const wavein::WAVEHDR& header) {
    const std::uint8_t* data = header.lpData;
    const std::uint32_t recorded = std::min(header.dwBytesRecorded, bufferSize_);
    std::uint32_t consumed = 0;
    std::size_t produced = 0;
    int calls = 0;
    int result = 0;
    if (stagedBytes_ > 0) {
        // Complete the remainder to whole blocks from this buffer and convert it first.
        const std::size_t block = std::max<std::size_t>(1, stream_->SourceBlockBytes());
        const auto missing = static_cast<std::uint32_t>((block - stagedBytes_ % block) % block);
        consumed = std::min({missing, recorded, stagingCapacity_ - stagedBytes_});
        std::memcpy(stagingBuffer_.get() + stagedBytes_, data, consumed);
        stagedBytes_ += consumed;
        result = ConvertStaged(produced, calls);
    }
    if (stagedBytes_ == 0) {
        while (result == 0 && consumed < recorded && calls < kMaxConvertCalls) {
            ++calls;
            std::size_t srcUsed = 0;
            result = ConvertInto(data + consumed, recorded - consumed, false, produced, srcUsed);
            consumed +=
                static_cast<std::uint32_t>(std::min<std::size_t>(srcUsed, recorded - consumed));
            if (srcUsed == 0) break;
        }
    }
    // What the codec did not take waits in the staging buffer, in front of the next buffer.
    const std::uint32_t rest = recorded - consumed;
    if (rest > 0 && result == 0) {
        if (rest <= stagingCapacity_ - stagedBytes_) {
            std::memcpy(stagingBuffer_.get() + stagedBytes_, data + consumed, rest);
            stagedBytes_ += rest;
        } else {
            // The codec has fallen more than a buffer behind: these samples cannot be kept.
            ReportConvertError(ConvertErrorKind::Message, kIdsAudioDataOutput,
                               kIdsConversionOrWritingError);
            result = -1;
        }
    }
    if (!output_->WriteResult(outputBuffer_.get(), produced)) result -= 1;
    return result;
}

int CConvertThread::ConvertBuffer(bool final) {
    SetStateUnforced(kStateConverting);
    int result = 0;
    if (output_->IsOpen() && stream_) {
        if (final) {
            result = DrainStream();
            Post(WM_CONV_PROGRESS, 0, 0);
        } else {
            result = ConvertRecorded(headers_[convertIndex_]);
            output_->PassDone();
        }
    }
    SetStateUnforced(kStateOpen);
    return result;
}

// Opens the recording's stream from its two format records, as the format services open
// theirs.
int CConvertThread::OpenStream(bool realtime) {
    stream_.reset();
    const WAVEFORMATEX_EXT& output = formats_.output;
    if (bufferSize_ == 0 || !headers_ || !hasFormats_ || output.format.wFormatTag == 0) return -1;
    lastResult_ =
        codec::CodecStream::Open(stream_, RecordBytes(formats_.capture), RecordBytes(output),
                                 realtime ? codec::StreamMode::Fast : codec::StreamMode::Quality);
    if (lastResult_ != codec::kOk) {
        stream_.reset();
        ReportConvertError(ConvertErrorKind::Codec, kIdsAcmStreamOpen,
                           static_cast<std::uint32_t>(lastResult_));
        return -1;
    }
    return 0;
}

bool CConvertThread::RealtimePossible() const {
    const WAVEFORMATEX_EXT& output = formats_.output;
    if (bufferSize_ == 0 || !headers_ || !hasFormats_ || output.format.wFormatTag == 0)
        return false;
    std::unique_ptr<codec::CodecStream> none;
    return codec::CodecStream::Open(none, RecordBytes(formats_.capture), RecordBytes(output),
                                    codec::StreamMode::Fast, true) == codec::kOk;
}

int CConvertThread::OpenStreamAndFile() {
    const bool realtime = quickMode_.load(std::memory_order_relaxed) == 1 && RealtimePossible();
    if (OpenStream(realtime) != 0) return -1;
    // The window's driver services name this stream's driver while the recording runs.
    recordingDriver_.store(stream_->DriverId(), std::memory_order_release);

    // The stream's destination must hold everything one call can produce, the final drain
    // included; grown here, once per recording, never per buffer.
    const std::size_t needed = stream_->MaxOutputBytes(stagingCapacity_);
    if (needed > outputCapacity_) {
        if (needed > UINT32_MAX) {
            ReportConvertError(ConvertErrorKind::Codec, kIdsAcmStreamPrepareHeader,
                               codec::kErrNoMemory);
            return -1;
        }
        outputBuffer_.reset(new (std::nothrow) std::uint8_t[needed]);
        outputCapacity_ = outputBuffer_ ? static_cast<std::uint32_t>(needed) : 0;
        if (!outputBuffer_) {
            ReportConvertError(ConvertErrorKind::Codec, kIdsAcmStreamPrepareHeader,
                               codec::kErrNoMemory);
            return -1;
        }
    }

    const OutputSettings settings{ring_->splitSizeBytes, fileType_.load(std::memory_order_relaxed),
                                  ring_->closePeriodBuffers};
    outputStarted_ = true;
    if (!output_->Start(settings, &formats_.output)) return -1;  // reported as OutFileOpen
    return 0;
}

int CConvertThread::OnStart() {
    if (stream_) return 0;
    pending_.store(0, std::memory_order_relaxed);
    convertIndex_ = 0;
    stagedBytes_ = 0;
    fileType_.store(ring_->fileType, std::memory_order_relaxed);
    {
        // This recording's own copy: what the window gives meanwhile waits for the next.
        sync::SingleLock lock(formatsLock_);
        formats_ = nextFormats_;
        hasFormats_ = formatsGiven_;
    }
    recordingStarted_ = true;
    state_.store(kStateStarting, std::memory_order_release);
    if (OpenStreamAndFile() != 0) return -1;
    state_.store(kStateOpen, std::memory_order_release);
    Post(WM_CONV_PROGRESS, 0, 0);
    return 0;
}

int CConvertThread::OnStop() {
    {
        sync::SingleLock lock(lock_);
        const int result = ConvertBuffer(true);
        if (stream_) {
            recordingDriver_.store(-1, std::memory_order_release);
            lastResult_ = stream_->Reset();
            stream_.reset();
        }
        // A stop without a start in between (the main window's stop sequence after a format
        // service failed, say) touches no file but the one made for a start it called off.
        if (outputStarted_) {
            output_->Finish(result == 0);
        } else {
            // The start failed before the file, or never ran (a Stop pressed at once called it
            // off): nothing was recorded, so the empty file the main window made for it goes
            // (only that file: never another one that took its name meanwhile). Left open, it
            // would stay locked, and the next recording would be moved to a copy's name.
            output_->DiscardPrepared();
        }
        recordingStarted_ = false;
        outputStarted_ = false;
    }
    state_.store(kStateIdle, std::memory_order_release);
    return 0;
}

}  // namespace tw
