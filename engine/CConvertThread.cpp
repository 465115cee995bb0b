#include "engine/CConvertThread.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <utility>

#include "engine/EngineMessages.h"
#include "platform/codec/CodecDialogs.h"
#include "platform/codec/CodecManager.h"
#include "platform/codec/CodecResult.h"
#include "platform/codec/CodecStream.h"
#include "platform/codec/FormatRecord.h"
#include "platform/codec/NamedFormats.h"
#include "platform/sync/Clock.h"

namespace tw {
namespace {

constexpr int kMaxConvertCalls = 10;
constexpr std::size_t kFormatNameMax = 127;

// The meaningful bytes of the output format record: the header and its cbSize extra bytes.
std::span<const std::uint8_t> FormatBytes(const WAVEFORMATEX_EXT& record) {
    const std::size_t extra = std::min<std::size_t>(record.format.cbSize, kWaveFormatExtraMax);
    return {reinterpret_cast<const std::uint8_t*>(&record), kWaveFormatExSize + extra};
}

std::span<const std::uint8_t> FormatBytes(const WAVEFORMATEX& format) {
    return {reinterpret_cast<const std::uint8_t*>(&format), kWaveFormatExSize};
}

// The record from the codec manager's bytes, with the invariants of a chosen format: PCM has
// cbSize 0 and every byte after 18 + cbSize is zero.
WAVEFORMATEX_EXT ToRecord(const codec::FormatRecord& format) {
    WAVEFORMATEX_EXT record{};
    const std::size_t n = std::min(format.byteCount, sizeof record);
    std::memcpy(&record, format.bytes.data(), n);
    if (record.format.wFormatTag == WAVE_FORMAT_PCM) record.format.cbSize = 0;
    const std::size_t used =
        kWaveFormatExSize + std::min<std::size_t>(record.format.cbSize, kWaveFormatExtraMax);
    std::memset(reinterpret_cast<std::uint8_t*>(&record) + used, 0, sizeof record - used);
    return record;
}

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
                               ConvertErrorKind::File, static_cast<unsigned>(operation), 0,
                               &error, fileName);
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
    ReleaseWork();
    if (!ring_) return -1;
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
std::string CConvertThread::GetFileName() const { return output_->FileName(); }

std::int32_t CConvertThread::GetState() const {
    return output_->IsOpen() ? state_.load(std::memory_order_acquire) : kStateIdle;
}

std::uint64_t CConvertThread::TotalBytes() const { return output_->TotalBytes(); }

void CConvertThread::SetQuickMode(int flag) {
    quickMode_.store(flag, std::memory_order_relaxed);
}
int CConvertThread::QuickMode() const { return quickMode_.load(std::memory_order_relaxed); }

void CConvertThread::ReportConvertError(ConvertErrorKind kind, unsigned operationId,
                                        std::uint32_t code) {
    tw::ReportConvertError(state_, Owner(), Boxes(), kind, operationId, code, nullptr,
                           output_->FileName());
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
    Post(WM_CONV_PROGRESS, convertIndex_, static_cast<std::intptr_t>(sync::TickCount() - tickStart_));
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

int CConvertThread::ConvertBuffer(bool final) {
    SetStateUnforced(kStateConverting);
    int result = 0;
    if (output_->IsOpen() && stream_) {
        const wavein::WAVEHDR& header = headers_[convertIndex_];
        const std::uint32_t recorded = final ? 0 : std::min(header.dwBytesRecorded, bufferSize_);
        std::uint32_t consumed = 0;
        for (int call = 0; call < kMaxConvertCalls; ++call) {
            const std::uint32_t take =
                final ? 0 : std::min(stagingCapacity_ - stagedBytes_, recorded - consumed);
            if (take > 0) {
                std::memcpy(stagingBuffer_.get() + stagedBytes_, header.lpData + consumed, take);
                consumed += take;
                stagedBytes_ += take;
            }
            const std::size_t srcLength = stagedBytes_;
            std::size_t srcUsed = 0;
            std::size_t dstUsed = 0;
            const unsigned flags = codec::kConvertBlockAlign | (final ? codec::kConvertEnd : 0u);
            lastResult_ = stream_->Convert(stagingBuffer_.get(), srcLength, outputBuffer_.get(),
                                           outputCapacity_, flags, srcUsed, dstUsed);
            if (lastResult_ != codec::kOk) {
                ReportConvertError(ConvertErrorKind::Codec, kIdsAcmStreamConvert,
                                   static_cast<std::uint32_t>(lastResult_));
                result -= 1;
                srcUsed = 0;
                dstUsed = 0;
            }
            if (!output_->WriteResult(outputBuffer_.get(), dstUsed)) result -= 1;
            if (stagedBytes_ >= srcUsed) {
                stagedBytes_ -= static_cast<std::uint32_t>(srcUsed);
                if (stagedBytes_ > 0 && srcUsed > 0) {
                    std::memmove(stagingBuffer_.get(), stagingBuffer_.get() + srcUsed,
                                 stagedBytes_);
                }
            } else {
                stagedBytes_ = 0;
            }
            // The codec consumes whole blocks: a remainder of less than one waits for the
            // next buffer. At the end, go on while the drain still produces output.
            const bool more = final ? dstUsed > 0
                                    : stagedBytes_ > 0 && srcUsed > 0 && srcLength > 0;
            if (!more || result != 0) break;
        }
        if (final) {
            Post(WM_CONV_PROGRESS, 0, 0);
        } else {
            output_->PassDone();
        }
    }
    SetStateUnforced(kStateOpen);
    return result;
}

int CConvertThread::OpenStream(std::unique_ptr<codec::CodecStream>& stream, bool realtime,
                               bool silent) {
    stream.reset();
    if (bufferSize_ == 0 || !headers_ || !sourceFormat_ || outputFormat_.format.wFormatTag == 0)
        return -1;
    const int r = codec::CodecStream::Open(stream, FormatBytes(*sourceFormat_),
                                           FormatBytes(outputFormat_),
                                           realtime ? codec::StreamMode::Fast
                                                    : codec::StreamMode::Quality);
    lastResult_ = r;
    if (r != codec::kOk) {
        stream.reset();
        if (!silent) {
            ReportConvertError(ConvertErrorKind::Codec, kIdsAcmStreamOpen,
                               static_cast<std::uint32_t>(r));
        }
        return -1;
    }
    return 0;
}

int CConvertThread::OpenStreamAndFile() {
    const bool realtime = quickMode_.load(std::memory_order_relaxed) == 1 && QueryRealtime() == 0;
    if (OpenStream(stream_, realtime, false) != 0) return -1;
    streamDriverId_.store(stream_->DriverId(), std::memory_order_release);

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

    const OutputSettings settings{ring_->splitSize, fileType_.load(std::memory_order_relaxed),
                                  ring_->closePeriod};
    if (!output_->Start(settings, &outputFormat_)) return -1;  // reported as OutFileOpen
    return 0;
}

int CConvertThread::OnStart() {
    if (stream_) return 0;
    pending_.store(0, std::memory_order_relaxed);
    convertIndex_ = 0;
    stagedBytes_ = 0;
    fileType_.store(ring_->fileType, std::memory_order_relaxed);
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
            lastResult_ = stream_->Reset();
            streamDriverId_.store(0, std::memory_order_release);
            stream_.reset();
        }
        // A stop without a start in between (the main window's stop sequence after a format
        // service failed, say) touches no file.
        if (recordingStarted_) output_->Finish(result == 0);
        recordingStarted_ = false;
    }
    state_.store(kStateIdle, std::memory_order_release);
    return 0;
}

// ---- output format and its services (main window's thread) -------------------------------

void CConvertThread::SetFormatName(const std::string& name) {
    sync::SingleLock lock(nameLock_);
    formatName_ = name.substr(0, std::min(name.size(), kFormatNameMax));
    // Never cut a name in the middle of a UTF-8 sequence.
    while (!formatName_.empty() && name.size() > kFormatNameMax &&
           (static_cast<unsigned char>(name[formatName_.size()]) & 0xC0) == 0x80) {
        formatName_.pop_back();
    }
}

std::string CConvertThread::GetFormatName() const {
    sync::SingleLock lock(nameLock_);
    return formatName_;
}

void CConvertThread::SetShowAllFormats(int flag) { showAllFormats_ = flag; }
void CConvertThread::SetCodecDialogs(codec::CodecDialogs* dialogs) { dialogs_ = dialogs; }
void CConvertThread::SetNamedFormatsPath(const std::string& path) { namedFormatsPath_ = path; }

int CConvertThread::ReadNamedFormat(const std::string& name) {
    const codec::NamedFormats store =
        namedFormatsPath_.empty() ? codec::NamedFormats() : codec::NamedFormats(namedFormatsPath_);
    const auto bytes = store.ReadBytes(name);
    if (!bytes) return -1;
    const auto record = codec::ReadFormatRecord(*bytes);
    if (!record) return -1;
    outputFormat_ = ToRecord(*record);
    return 0;
}

int CConvertThread::ChooserSetup(void* owner, WAVEFORMATEX* capture) {
    sourceFormat_ = capture;
    chooserOwner_ = owner;
    chooserStartAtFormat_ = outputFormat_.format.wFormatTag != 0 && GetFormatName().empty();
    return 0;
}

int CConvertThread::RunFormatChooser(void* owner, WAVEFORMATEX* capture) {
    ChooserSetup(owner, capture);
    int r = codec::kErrNotPossible;
    if (dialogs_) {
        codec::FormatChooseRequest request;
        request.owner = chooserOwner_;
        request.startAtFormat = chooserStartAtFormat_;
        if (outputFormat_.format.wFormatTag != 0) {
            if (auto current = codec::ReadFormatRecord(FormatBytes(outputFormat_)))
                request.format = *current;
        }
        request.name = GetFormatName();
        request.onlyRecordable = showAllFormats_ != 1;
        // The capture formats our inputs take: 8- or 16-bit PCM, mono or stereo.
        request.canRecord = [](const codec::FormatRecord& pcm) {
            const codec::FormatFields f = pcm.Fields();
            return f.tag == codec::kTagPcm && f.channels >= 1 && f.channels <= 2 &&
                   (f.bitsPerSample == 8 || f.bitsPerSample == 16);
        };
        request.namedFormatsPath = namedFormatsPath_;
        r = dialogs_->ChooseFormat(request);
        if (r == codec::kOk) {
            outputFormat_ = ToRecord(request.format);
            SetFormatName(request.name);
        }
    }
    lastResult_ = r;
    if (r == codec::kErrCanceled) return -1;
    if (r != codec::kOk) {
        ReportConvertError(ConvertErrorKind::Codec, kIdsAcmFormatChoose,
                           static_cast<std::uint32_t>(r));
        return -1;
    }
    return SuggestCaptureFormat(owner, capture);
}

int CConvertThread::SuggestCaptureFormat(void*, WAVEFORMATEX* capture) {
    if (!capture) return -1;
    capture->wFormatTag = WAVE_FORMAT_PCM;
    capture->cbSize = 0;
    codec::FormatRecord pcm;
    const int r = codec::CodecManager::Instance().Suggest(FormatBytes(outputFormat_), pcm);
    lastResult_ = r;
    if (r != codec::kOk || pcm.byteCount < kWaveFormatExSize) {
        ReportConvertError(ConvertErrorKind::Codec, kIdsAcmFormatSuggest,
                           static_cast<std::uint32_t>(r != codec::kOk ? r : codec::kErrNotPossible));
        return -1;
    }
    std::memcpy(capture, pcm.bytes.data(), kWaveFormatExSize);
    capture->cbSize = 0;
    return 0;
}

int CConvertThread::GetFormatTexts(std::string& details, std::string& tagName) {
    codec::CodecManager& manager = codec::CodecManager::Instance();
    codec::FormatTagDetails tag;
    int r = manager.TagDetails(outputFormat_.format.wFormatTag, tag);
    lastResult_ = r;
    if (r != codec::kOk) {
        ReportConvertError(ConvertErrorKind::Codec, kIdsAcmFormatTagDetails,
                           static_cast<std::uint32_t>(r));
        return -1;
    }
    tagName = tag.name;
    std::string description;
    r = manager.Describe(FormatBytes(outputFormat_), description);
    lastResult_ = r;
    if (r != codec::kOk) {
        ReportConvertError(ConvertErrorKind::Codec, kIdsAcmFormatDetails,
                           static_cast<std::uint32_t>(r));
        return -1;
    }
    details = description;
    return 0;
}

int CConvertThread::QueryRealtime() {
    if (bufferSize_ == 0 || !headers_ || !sourceFormat_ || outputFormat_.format.wFormatTag == 0)
        return -1;
    std::unique_ptr<codec::CodecStream> none;
    const int r = codec::CodecStream::Open(none, FormatBytes(*sourceFormat_),
                                           FormatBytes(outputFormat_), codec::StreamMode::Fast,
                                           true);
    return r == codec::kOk ? 0 : -1;
}

int CConvertThread::IsCaptureFormatValid() const {
    return sourceFormat_ && sourceFormat_->wFormatTag != 0 ? 0 : -1;
}

// ---- driver services (main window's thread) ----------------------------------------------

int CConvertThread::GetDriverId(int& driverId, bool silent) {
    // The recording's stream, when one is open, tells its driver without being touched.
    if (const int open = streamDriverId_.load(std::memory_order_acquire); open != 0) {
        driverId = open;
        return 0;
    }
    const bool realtime = QueryRealtime() == 0;
    std::unique_ptr<codec::CodecStream> probe;
    if (OpenStream(probe, realtime, silent) != 0) return -1;
    driverId = probe->DriverId();
    return 0;
}

int CConvertThread::GetDriverDetails(codec::DriverDetails& details, bool silent) {
    int id = 0;
    int r = GetDriverId(id, silent);
    if (r != 0) return r;
    return codec::CodecManager::Instance().GetDriverDetails(id, details);
}

int CConvertThread::DriverAbout(void* owner, bool query) {
    codec::DriverDetails details;
    int id = 0;
    int r = GetDriverId(id, query);
    if (r != 0) return r;
    r = codec::CodecManager::Instance().GetDriverDetails(id, details);
    if (r != 0) return r;
    if (!details.hasAbout || !dialogs_) return 1;
    if (query) return 0;
    return dialogs_->ShowAbout(owner, id) == codec::kOk ? 0 : 1;
}

int CConvertThread::ConfigureDriver(void* owner, bool query) {
    codec::DriverDetails details;
    int id = 0;
    int r = GetDriverId(id, query);
    if (r != 0) return r;
    r = codec::CodecManager::Instance().GetDriverDetails(id, details);
    if (r != 0) return r;
    const bool configurable = details.hasSettings && dialogs_;
    if (query) return configurable ? 0 : -1;
    if (!configurable) return 0;
    return dialogs_->Configure(owner, id);
}

}  // namespace tw
