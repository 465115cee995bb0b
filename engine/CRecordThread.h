#pragma once
// The recording thread: owns the wave input device for one recording, keeps it supplied with
// the ring's buffers, hands every filled buffer to the conversion thread (filledSlots) and to
// the oscilloscope, reports its progress (WM_REC_POSITION), pauses and resumes, counts lost
// pieces (the device handing back a buffer with no empty one queued behind it, and every
// overrun the device reports: audio it lost itself because its capture stalled) and restarts
// the device before its 32-bit byte position wraps, so a recording can run for days.
//
// Main window's thread: constructor, Start/Stop and the requests (CWorkerThread),
// SetupHeaders, CaptureFormat (before a start), the display getters. Everything else runs on
// the recording thread. Failures are shown by ReportRecordError (one box per recording, see
// EngineErrorReport.h) and end the recording through WM_ENGINE_ERROR.

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/CWorkerThread.h"
#include "engine/OscilloscopeSink.h"
#include "formats/WaveFormat.h"
#include "platform/sync/Mutex.h"
#include "platform/wavein/WaveIn.h"

namespace tw {

class CRecordThread final : public CWorkerThread {
public:
    // status values
    static constexpr std::int32_t kStatusNone = 0;       // before the first start
    static constexpr std::int32_t kStatusStarted = 4;    // the start command ran
    static constexpr std::int32_t kStatusCapturing = 3;  // a buffer was queued, not paused
    static constexpr std::int32_t kStatusPaused = 1;
    static constexpr std::int32_t kStatusResumed = 2;  // until the next buffer is queued
    static constexpr std::int32_t kStatusError = -1;   // a failure was reported

    // `scope` may be null. `waveIn` null: the program's wave input (CreateWaveInService).
    CRecordThread(CBufferRing* ring, OscilloscopeSink* scope,
                  std::shared_ptr<wavein::WaveInService> waveIn = nullptr);
    ~CRecordThread() override;

    // Frees the old sample memory, copies bufferSize, bufferCount and holdCount from the
    // ring and allocates bufferCount x bufferSize bytes; -1 when that fails or the ring would
    // be larger than kMaxRingBytes. Then the base.
    int Start() override;

    // No real capture format comes near: 20 buffers of one second of 8 channels of 32-bit
    // samples at 768 kHz are 492 MB. A larger ring comes from a damaged format record.
    static constexpr std::uint64_t kMaxRingBytes = std::uint64_t{1} << 30;

    // Points each ring header at its slice of the sample memory, all other fields 0. Only
    // while no recording runs.
    int SetupHeaders();

    // The PCM format the device records in; written before a start (format selection).
    WAVEFORMATEX* CaptureFormat() { return &captureFormat_; }
    wavein::WaveInService& WaveIn() { return *service_; }

    // Display values, read without a lock while the thread goes on.
    std::int32_t Status() const { return status_.load(std::memory_order_relaxed); }
    std::uint64_t Position() const { return position_.load(std::memory_order_relaxed); }
    std::int32_t LostPieces() const { return lostPieces_.load(std::memory_order_relaxed); }

    // The device report: when status is not yet -1, posts WM_ENGINE_ERROR unless noPost, sets
    // status -1 and shows "Audio input" with the string textId, or (textId 0) the device's
    // text for result. When status is already -1 no box is shown, but a report that must
    // post still posts once if the earlier report of this failure did not: a failure that ends
    // the recording always reaches the main window. Recording thread.
    void ReportRecordError(wavein::MMRESULT result, unsigned textId, bool noPost);

protected:
    int WorkLoop() override;
    int OnStart() override;
    int OnStop() override;
    int OnPause() override;

private:
    static constexpr std::uintptr_t kAtDevice = 1;  // dwUser bit 0: queued by this thread

    int DeviceEvent();
    // Adds the device's new overruns to the lost pieces and hands the device this thread's
    // priority for its capture thread.
    void FollowDevice();
    int CollectBuffers();
    void HandOn(wavein::WAVEHDR& header);
    int QueueBuffer();
    void PostPosition();
    int RestartDevice();
    int OpenDevice();
    int StartDevice();
    int StopDevice();
    int ResetDevice();
    int CloseDevice();
    // Calls `call` up to 1002 times 1 ms apart until it succeeds; 0 or -1 (not reported).
    template <typename Call>
    int Retry(Call call);

    // Written by the recording thread, read by the main window for display.
    std::atomic<std::int32_t> status_{kStatusNone};
    std::atomic<std::int32_t> lostPieces_{0};
    std::atomic<std::uint64_t> position_{0};  // bytes of this recording

    // recording thread only
    std::int32_t stopped_ = 1;
    std::int32_t device_ = -10;
    std::int32_t restartPending_ = 0;
    std::uint64_t positionBase_ = 0;    // bytes recorded before the last device restart
    std::uint32_t deviceOverruns_ = 0;  // the device's overruns already counted as lost
    std::uint32_t addIndex_ = 0;        // next ring index to queue
    std::uint32_t doneIndex_ = 0;       // next ring index expected back
    std::int32_t paused_ = 0;
    bool failurePosted_ = false;  // WM_ENGINE_ERROR posted since status became -1
    wavein::MMRESULT lastResult_ = wavein::MMSYSERR_NOERROR;
    std::unique_ptr<wavein::WaveInDevice> waveIn_;

    // Held by WorkLoop during device work. Only the recording thread takes it, so it is never
    // contended.
    sync::Mutex lock_;
    WAVEFORMATEX captureFormat_{};                  // main window's, before a start
    std::unique_ptr<std::uint8_t[]> sampleMemory_;  // allocated at Start (main window)
    sync::Event deviceEvent_;  // set by the device: open, buffers handed back, close
    OscilloscopeSink* const scope_;
    const std::shared_ptr<wavein::WaveInService> service_;
};

}  // namespace tw
