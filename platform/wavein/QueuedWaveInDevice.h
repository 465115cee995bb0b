#pragma once
// The part every wave input device shares: the queue of caller buffers, the run state, the
// byte position and the event. A derived device adds a producer (its capture thread) that
// asks Snapshot() what to do and hands its data to Deliver().
//
// The caller's operations (WaveInDevice) run on the caller's thread; Snapshot and Deliver run
// on the producer's thread. Both sides hold the lock only to move bytes into a buffer or to
// change the queue, never across a device read or a wait.

#include <cstdint>
#include <string>

#include "platform/sync/Mutex.h"
#include "platform/wavein/WaveIn.h"

namespace tw::wavein {

class QueuedWaveInDevice : public WaveInDevice {
public:
    QueuedWaveInDevice(const WaveInFormat& format, sync::Event* event);

    MMRESULT PrepareHeader(WAVEHDR* header) override;
    MMRESULT UnprepareHeader(WAVEHDR* header) override;
    MMRESULT AddBuffer(WAVEHDR* header) override;
    MMRESULT Start() override;
    MMRESULT Stop() override;
    MMRESULT Reset() override;
    MMRESULT GetPositionBytes(std::uint32_t* byteCount) override;

protected:
    struct RunState {
        bool running = false;
        std::uint64_t generation = 0;  // grows at every Stop and Reset
        std::uint32_t headSpace = 0;   // bytes still free in the buffer being filled; 0 = none
        bool closed = false;
    };

    // Producer side.
    RunState Snapshot();
    // Moves up to byteCount bytes into the queue when the device is still running in
    // `generation`; buffers that fill up are handed back. Bytes that find no buffer are
    // dropped. Returns the bytes that went into buffers; *current (when given) tells whether
    // the run was still the one of `generation` (false: everything was discarded).
    std::uint32_t Deliver(const std::uint8_t* data, std::uint32_t byteCount,
                          std::uint64_t generation, bool* current = nullptr);

    // The device has failed for good (its hardware went away, say): every queued buffer is
    // handed back as done with what it holds, and from now on AddBuffer and Start fail with
    // `result` and `reason`, so that the caller learns of it at its next buffer. Stop, Reset,
    // UnprepareHeader and Close still work: the caller can close the device.
    void FailForGood(MMRESULT result, std::string reason);

    // Derived side of the caller's operations.
    // Called after the run state or the queue changed, without the lock: wake the producer.
    virtual void Wake() = 0;
    // The queue part of Close: WAVERR_STILLPLAYING while buffers are queued; otherwise marks
    // the device closed and sets the event. The derived Close ends its producer first.
    MMRESULT CloseQueue();
    bool IsClosed();
    void SetPosition(std::uint32_t byteCount);

    const WaveInFormat format_;

private:
    // Hands back the head buffer; lock held. Returns true.
    bool PopHeadLocked();
    // The failure of a device that failed for good, with its reason for the calling thread;
    // lock held.
    MMRESULT FailedLocked();

    sync::Mutex lock_;
    // guarded by lock_
    WAVEHDR* head_ = nullptr;
    WAVEHDR* tail_ = nullptr;
    bool running_ = false;
    bool closed_ = false;
    std::uint64_t generation_ = 0;
    std::uint32_t position_ = 0;           // wraps
    MMRESULT failure_ = MMSYSERR_NOERROR;  // FailForGood's result; the device is dead
    std::string failureReason_;

    sync::Event* const event_;
};

}  // namespace tw::wavein
