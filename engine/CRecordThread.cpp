#include "engine/CRecordThread.h"

#include <new>
#include <utility>

#include "engine/EngineErrorReport.h"
#include "engine/EngineMessages.h"
#include "platform/sync/Clock.h"
#include "platform/sync/Priority.h"
#include "platform/wavein/WaveInFactory.h"
#include "resources/StringTable.h"

namespace tw {

using namespace wavein;

namespace {

constexpr int kDeviceRetries = 1002;
constexpr std::uint64_t kPositionLimit = 4294967295u;

}  // namespace

CRecordThread::CRecordThread(CBufferRing* ring, OscilloscopeSink* scope,
                             std::shared_ptr<WaveInService> waveIn)
    : CWorkerThread(ring),
      scope_(scope),
      service_(waveIn ? std::move(waveIn) : CreateWaveInService()) {
    workerId_ = 1;
}

CRecordThread::~CRecordThread() { Stop(); }

int CRecordThread::Start() {
    if (!ring_ || HasThread()) return -1;  // never free the memory of a running recorder
    sampleMemory_.reset();
    bufferSize_ = ring_->bufferSize;
    bufferCount_ = ring_->bufferCount;
    holdCount_ = ring_->holdCount;
    const std::uint64_t bytes = static_cast<std::uint64_t>(bufferSize_) * bufferCount_;
    if (bytes == 0 || bytes > kMaxRingBytes) return -1;
    sampleMemory_.reset(new (std::nothrow) std::uint8_t[bytes]);
    if (!sampleMemory_) return -1;
    return CWorkerThread::Start();
}

int CRecordThread::SetupHeaders() {
    WAVEHDR* headers = headers_ ? headers_ : (ring_ ? ring_->headers : nullptr);
    if (!headers || !sampleMemory_) return 0;
    for (std::uint32_t i = 0; i < bufferCount_; ++i) {
        headers[i] = WAVEHDR{};
        headers[i].lpData = sampleMemory_.get() + static_cast<std::size_t>(i) * bufferSize_;
        headers[i].dwBufferLength = bufferSize_;
    }
    return 0;
}

int CRecordThread::WorkLoop() {
    sync::Waitable* list[] = {freeSlots_,     &deviceEvent_, &quitRequest_,
                              &startRequest_, &stopRequest_, &pauseRequest_};
    constexpr int kFreeSlots = 0;
    constexpr int kStartRequest = 3;
    for (;;) {
        int failures = 0;
        const int r = sync::WaitForAny(list, std::size(list), sync::kInfinite);
        if (quitRequest_.IsSet()) break;
        if (stopRequest_.IsSet()) ExecuteStop();
        if (pauseRequest_.IsSet()) ExecutePause();
        if (r == kStartRequest) ExecuteStart();
        if (deviceEvent_.IsSet()) {
            sync::SingleLock lock(lock_);
            failures += DeviceEvent();
        }
        if (r == kFreeSlots) {
            sync::SingleLock lock(lock_);
            failures += QueueBuffer();
        }
        if (failures != 0) {
            {
                sync::SingleLock lock(lock_);
                CloseDevice();
            }
            ReportRecordError(MMSYSERR_NOERROR, kIdsRecordingError, false);
        }
    }
    CloseDevice();
    return 0;
}

int CRecordThread::DeviceEvent() {
    // A buffer handed back empty usually means the device is still finishing: give it a
    // moment. Only a buffer no longer at the device is looked at, since the device writes
    // the byte count of the one it is filling.
    const WAVEHDR& next = headers_[doneIndex_];
    const bool settled = (HeaderFlags(next) & WHDR_DONE) || !(next.dwUser & kAtDevice);
    if (settled && next.dwBytesRecorded == 0) sync::SleepMs(100);
    // A paused device stays stopped: the restart waits for Continue, which makes it.
    if (restartPending_ && !stopped_ && !paused_) return RestartDevice();
    return CollectBuffers();
}

void CRecordThread::HandOn(WAVEHDR& header) {
    header.dwUser &= ~kAtDevice;
    filledSlots_->Release(1);
    if (scope_) scope_->Draw(header.lpData, header.dwBytesRecorded);
    doneIndex_ = (doneIndex_ + 1) % bufferCount_;
}

int CRecordThread::CollectBuffers() {
    deviceEvent_.Reset();
    if (pending_.load(std::memory_order_relaxed) == 0) return 0;
    for (std::uint32_t n = 0; n < bufferCount_; ++n) {
        WAVEHDR& header = headers_[doneIndex_];
        if (!(HeaderFlags(header) & WHDR_DONE) || !(header.dwUser & kAtDevice)) break;
        // Counted off before the hand-over, so the converter never sees its buffer still
        // counted as queued.
        const std::int32_t left = pending_.fetch_sub(1, std::memory_order_relaxed) - 1;
        HandOn(header);
        if (!stopped_ && left <= 0) lostPieces_.fetch_add(1, std::memory_order_relaxed);
    }
    FollowDevice();
    PostPosition();
    return 0;
}

void CRecordThread::FollowDevice() {
    if (!waveIn_) return;
    const std::uint32_t overruns = waveIn_->OverrunCount();
    if (overruns > deviceOverruns_) {
        lostPieces_.fetch_add(static_cast<std::int32_t>(overruns - deviceOverruns_),
                              std::memory_order_relaxed);
        deviceOverruns_ = overruns;
    }
    waveIn_->SetCapturePriority(sync::ThreadNice(sync::CurrentThreadId()));
}

int CRecordThread::QueueBuffer() {
    if (stopped_) return 0;
    WAVEHDR& header = headers_[addIndex_];
    header.dwUser |= kAtDevice;
    header.dwBytesRecorded = 0;
    // A buffer the device did not take stays with this thread: without the mark, a later
    // collection cannot mistake it (still flagged done from its last round) for one the
    // device handed back, and hand it on while it is queued again here.
    if (!waveIn_) {
        header.dwUser &= ~kAtDevice;
        return -1;
    }
    // A reported failure stays reported until the next start: a device left open by a
    // failed close still takes buffers, and must not make the same failure show again.
    const std::int32_t status = status_.load(std::memory_order_relaxed);
    if (status != kStatusPaused && status != kStatusError) {
        status_.store(kStatusCapturing, std::memory_order_relaxed);
    }
    lastResult_ = waveIn_->AddBuffer(&header);
    if (lastResult_ != MMSYSERR_NOERROR) {
        header.dwUser &= ~kAtDevice;
        ReportRecordError(lastResult_, 0, false);
        return -1;
    }
    addIndex_ = (addIndex_ + 1) % bufferCount_;
    pending_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void CRecordThread::PostPosition() {
    if (stopped_) return;
    if (waveIn_) {
        std::uint32_t bytes = 0;
        lastResult_ = waveIn_->GetPositionBytes(&bytes);
        if (lastResult_ == MMSYSERR_NOERROR) {
            const std::uint64_t margin = 16ull * bufferSize_;
            const std::uint64_t threshold = margin < kPositionLimit ? kPositionLimit - margin : 0;
            if (bytes > threshold) restartPending_ = 1;
            position_.store(bytes + positionBase_, std::memory_order_relaxed);
        }
    }
    Post(WM_REC_POSITION, static_cast<std::intptr_t>(doneIndex_), 0);
}

int CRecordThread::RestartDevice() {
    CollectBuffers();
    // Stopped first, the device's count is final when it is read, so the recording's
    // position stays exact across the restart.
    StopDevice();
    if (waveIn_) {
        std::uint32_t bytes = 0;
        if (waveIn_->GetPositionBytes(&bytes) == MMSYSERR_NOERROR) positionBase_ += bytes;
    }
    const int reset = ResetDevice();
    sync::WaitFor(deviceEvent_, 500);
    deviceEvent_.Reset();
    if (reset != 0 || StartDevice() != 0) return -1;
    pending_.store(0, std::memory_order_relaxed);
    // What the device recorded before the reset goes on to the converter (no lost piece is
    // counted for it), so the restart costs only the moment between the stop and the start.
    for (std::uint32_t n = 0; n < bufferCount_; ++n) {
        WAVEHDR& header = headers_[doneIndex_];
        if (!(HeaderFlags(header) & WHDR_DONE) || !(header.dwUser & kAtDevice) ||
            header.dwBytesRecorded == 0) {
            break;
        }
        HandOn(header);
    }
    addIndex_ = doneIndex_;
    int result = 0;
    for (std::uint32_t n = 0; n < bufferCount_; ++n) {
        WAVEHDR& header = headers_[(doneIndex_ + n) % bufferCount_];
        if (!(HeaderFlags(header) & WHDR_DONE) || !(header.dwUser & kAtDevice)) break;
        header.dwBytesRecorded = 0;
        result = QueueBuffer();
    }
    restartPending_ = 0;
    return result;
}

int CRecordThread::OnStart() {
    if (paused_) ExecutePause();
    if (waveIn_ && !stopped_) return 0;  // already capturing
    status_.store(kStatusStarted, std::memory_order_relaxed);
    // A device that an earlier stop failed to close would otherwise make this start a
    // recording of nothing: close it first, or fail the start with its report.
    if (waveIn_ && CloseDevice() != 0) return -1;
    stopped_ = 0;
    restartPending_ = 0;
    pending_.store(0, std::memory_order_relaxed);
    positionBase_ = 0;
    position_.store(0, std::memory_order_relaxed);
    lostPieces_.store(0, std::memory_order_relaxed);
    addIndex_ = 0;
    doneIndex_ = 0;
    device_ = -10;
    if (!freeSlots_->Release(static_cast<std::int32_t>(bufferCount_))) {
        // Counts of an earlier recording are still out: queueing on top of them would hand
        // the device buffers the converter may still hold.
        ReportRecordError(MMSYSERR_NOERROR, kIdsRecordingError, false);
        return -1;
    }
    if (sampleMemory_ && bufferSize_) {
        device_ = ring_->device;
        if (device_ >= 0 && OpenDevice() != 0) return -1;
    }
    if (device_ < 0) {
        // Nothing to record from: the counts just released are drained without effect, and
        // no pass reports a failure for a device that was never meant to open.
        stopped_ = 1;
        return -1;
    }
    return StartDevice();
}

int CRecordThread::OpenDevice() {
    const std::uint32_t id = device_ >= 1 ? static_cast<std::uint32_t>(device_ - 1) : kWaveMapper;
    WaveInFormat format;
    format.formatTag = captureFormat_.wFormatTag;
    format.channels = captureFormat_.nChannels;
    format.sampleRate = captureFormat_.nSamplesPerSec;
    format.avgBytesPerSec = captureFormat_.nAvgBytesPerSec;
    format.blockAlign = captureFormat_.nBlockAlign;
    format.bitsPerSample = captureFormat_.wBitsPerSample;
    lastResult_ = service_->Open(&waveIn_, id, format, &deviceEvent_);
    if (lastResult_ != MMSYSERR_NOERROR) {
        waveIn_.reset();
        ReportRecordError(lastResult_, 0, false);
        return -1;
    }
    deviceOverruns_ = 0;
    FollowDevice();
    lastResult_ = waveIn_->Reset();
    if (lastResult_ != MMSYSERR_NOERROR) ReportRecordError(lastResult_, 0, false);
    SetupHeaders();
    for (std::uint32_t i = 0; i < bufferCount_; ++i) {
        lastResult_ = waveIn_->PrepareHeader(&headers_[i]);
        if (lastResult_ != MMSYSERR_NOERROR) {
            ReportRecordError(lastResult_, 0, false);
            return -1;
        }
    }
    deviceEvent_.Reset();
    return 0;
}

int CRecordThread::StartDevice() {
    if (!waveIn_) return -1;
    lastResult_ = waveIn_->Start();
    if (lastResult_ != MMSYSERR_NOERROR) {
        ReportRecordError(lastResult_, 0, false);
        return -1;
    }
    return 0;
}

template <typename Call>
int CRecordThread::Retry(Call call) {
    for (int attempt = 0; attempt < kDeviceRetries; ++attempt) {
        if (attempt > 0) sync::SleepMs(1);
        lastResult_ = call();
        if (lastResult_ == MMSYSERR_NOERROR) return 0;
    }
    return -1;
}

int CRecordThread::StopDevice() {
    if (!waveIn_) return 0;
    if (Retry([this] { return waveIn_->Stop(); }) == 0) return 0;
    ReportRecordError(lastResult_, 0, true);
    return -1;
}

int CRecordThread::ResetDevice() {
    if (!waveIn_) return 0;
    if (Retry([this] { return waveIn_->Reset(); }) == 0) return 0;
    ReportRecordError(lastResult_, 0, true);
    return -1;
}

int CRecordThread::CloseDevice() {
    if (!waveIn_) return 0;
    FollowDevice();  // overruns of the last moments still count
    if (ResetDevice() != 0) return -1;
    for (std::uint32_t i = 0; i < bufferCount_; ++i) {
        WAVEHDR* header = &headers_[i];
        if (!(HeaderFlags(*header) & WHDR_PREPARED)) continue;
        if (Retry([this, header] { return waveIn_->UnprepareHeader(header); }) != 0) {
            ReportRecordError(lastResult_, 0, true);
            return -1;
        }
    }
    lastResult_ = waveIn_->Reset();
    if (lastResult_ != MMSYSERR_NOERROR) ReportRecordError(lastResult_, 0, true);
    const int priority = CurrentPriority();
    SetOwnPriority(0);
    if (Retry([this] { return waveIn_->Close(); }) == 0) {
        SetOwnPriority(priority);
        waveIn_.reset();
        return 0;
    }
    ReportRecordError(lastResult_, 0, false);
    return -1;
}

int CRecordThread::OnStop() {
    if (paused_) ExecutePause();
    StopDevice();
    PostPosition();
    stopped_ = 1;
    ResetDevice();
    if (device_ >= 0) CloseDevice();
    restartPending_ = 0;
    // Hand on what the final reset returned before the completion is posted: the main window
    // stops the conversion thread on WM_WORKER_STOPPED(1), and that stop must find every
    // buffer of this recording already handed over, or the last seconds would miss the file.
    {
        sync::SingleLock lock(lock_);
        CollectBuffers();
    }
    return 0;
}

int CRecordThread::OnPause() {
    if (!waveIn_) {
        paused_ = 0;
        return -1;
    }
    if (paused_) {
        // A restart that fell due while paused is made now, as the capture goes on.
        paused_ = 0;
        if (restartPending_) {
            sync::SingleLock lock(lock_);
            if (RestartDevice() != 0) {
                paused_ = 1;
                return -1;
            }
        } else if (StartDevice() != 0) {
            paused_ = 1;
            return -1;
        }
    } else {
        if (StopDevice() != 0) return -1;
        paused_ = 1;
    }
    PostPosition();
    if (paused_) {
        status_.store(kStatusPaused, std::memory_order_relaxed);
        return 1;
    }
    status_.store(kStatusResumed, std::memory_order_relaxed);
    return 0;
}

void CRecordThread::ReportRecordError(MMRESULT result, unsigned textId, bool noPost) {
    if (status_.load(std::memory_order_relaxed) == kStatusError) {
        // The box of this failure is shown already. A failure met on the way to a stop does
        // not post; if the recording then ends because of it (a restart whose reset fails),
        // the window must still learn of it, or it would wait for a recording that is over.
        if (!noPost && !failurePosted_) {
            failurePosted_ = true;
            Post(WM_ENGINE_ERROR, 0, 0);
        }
        return;
    }
    failurePosted_ = !noPost;
    if (!noPost) Post(WM_ENGINE_ERROR, 0, 0);
    status_.store(kStatusError, std::memory_order_relaxed);
    const std::string caption = LoadString(kIdsAudioInput);
    const std::string text = textId != 0 ? LoadString(textId) : service_->ErrorText(result);
    if (MessageBoxes* boxes = Boxes()) boxes->Alert(caption, text, MsgIcon::Warning);
}

}  // namespace tw
