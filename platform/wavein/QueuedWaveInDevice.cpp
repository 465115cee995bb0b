/*
 * Keeps a singly linked queue of caller-owned WAVEHDRs and turns each operation into a state
 * change under lock_. AddBuffer links a header at the tail, Deliver copies bytes into the head,
 * and PopHeadLocked unlinks a header and marks it done, whether it filled up or the run was cut
 * short. Whatever ends a run also raises generation_, so a producer that took its Snapshot before
 * the end has its later Deliver rejected. The event and Wake are signalled only after the lock is
 * released.
 */
#include "platform/wavein/QueuedWaveInDevice.h"

#include <algorithm>
#include <cstring>

#include "platform/sync/Event.h"

namespace tw::wavein {
namespace {

// A refusal of the queue itself has no reason beyond its code.
MMRESULT Refused(MMRESULT result) {
    SetLastFailure(result, {});
    return result;
}

}  // namespace

QueuedWaveInDevice::QueuedWaveInDevice(const WaveInFormat& format, sync::Event* event)
    : format_(format), event_(event) {}

MMRESULT QueuedWaveInDevice::PrepareHeader(WAVEHDR* header) {
    if (!header || !header->lpData || header->dwBufferLength == 0)
        return Refused(MMSYSERR_INVALPARAM);
    sync::SingleLock lock(lock_);
    if (closed_) return Refused(MMSYSERR_INVALHANDLE);
    StoreHeaderFlags(*header, header->dwFlags | WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT QueuedWaveInDevice::UnprepareHeader(WAVEHDR* header) {
    if (!header) return Refused(MMSYSERR_INVALPARAM);
    sync::SingleLock lock(lock_);
    if (closed_) return Refused(MMSYSERR_INVALHANDLE);
    // A queued header is still linked here and Deliver may be writing to its data, so the caller
    // must get it back through Stop, Reset or a full buffer before unpreparing it.
    if (header->dwFlags & WHDR_INQUEUE) return Refused(WAVERR_STILLPLAYING);
    StoreHeaderFlags(*header, header->dwFlags & ~WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT QueuedWaveInDevice::AddBuffer(WAVEHDR* header) {
    if (!header || !header->lpData || header->dwBufferLength == 0)
        return Refused(MMSYSERR_INVALPARAM);
    {
        sync::SingleLock lock(lock_);
        if (closed_) return Refused(MMSYSERR_INVALHANDLE);
        if (failure_ != MMSYSERR_NOERROR) return FailedLocked();
        if (!(header->dwFlags & WHDR_PREPARED)) return Refused(WAVERR_UNPREPARED);
        if (header->dwFlags & WHDR_INQUEUE) return Refused(WAVERR_STILLPLAYING);
        // PopHeadLocked leaves WHDR_DONE and WHDR_PREPARED set, so a returned header can be queued
        // again without another prepare; only the done mark has to go.
        StoreHeaderFlags(*header, (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE);
        // Deliver uses this count as its write offset, so a reused header has to start again from
        // 0.
        header->dwBytesRecorded = 0;
        header->lpNext = nullptr;
        if (tail_) {
            tail_->lpNext = header;
        } else {
            head_ = header;
        }
        tail_ = header;
    }
    Wake();
    return MMSYSERR_NOERROR;
}

MMRESULT QueuedWaveInDevice::Start() {
    {
        sync::SingleLock lock(lock_);
        if (closed_) return Refused(MMSYSERR_INVALHANDLE);
        if (failure_ != MMSYSERR_NOERROR) return FailedLocked();
        // Starting a running device succeeds without touching anything. A real start does not
        // raise generation_ either, because the end of the previous run already did.
        if (running_) return MMSYSERR_NOERROR;
        running_ = true;
    }
    Wake();
    return MMSYSERR_NOERROR;
}

MMRESULT QueuedWaveInDevice::Stop() {
    bool handedBack = false;
    {
        sync::SingleLock lock(lock_);
        if (closed_) return Refused(MMSYSERR_INVALHANDLE);
        if (!running_) return MMSYSERR_NOERROR;
        running_ = false;
        ++generation_;
        // Only a partly filled head goes back; empty buffers stay queued for the next Start. A
        // 4096-byte head holding 1000 bytes returns as done with dwBytesRecorded 1000, and the one
        // behind it becomes the head.
        if (head_ && head_->dwBytesRecorded > 0) handedBack = PopHeadLocked();
    }
    if (handedBack) event_->Set();
    Wake();
    return MMSYSERR_NOERROR;
}

MMRESULT QueuedWaveInDevice::Reset() {
    bool handedBack = false;
    {
        sync::SingleLock lock(lock_);
        if (closed_) return Refused(MMSYSERR_INVALHANDLE);
        // Unlike Stop there is no early return for a stopped device, because Reset must also empty
        // a queue that was filled while nothing was running.
        running_ = false;
        ++generation_;
        position_ = 0;
        while (head_) handedBack = PopHeadLocked();
    }
    if (handedBack) event_->Set();
    Wake();
    return MMSYSERR_NOERROR;
}

MMRESULT QueuedWaveInDevice::GetPositionBytes(std::uint32_t* byteCount) {
    if (!byteCount) return Refused(MMSYSERR_INVALPARAM);
    sync::SingleLock lock(lock_);
    if (closed_) return Refused(MMSYSERR_INVALHANDLE);
    *byteCount = position_;
    return MMSYSERR_NOERROR;
}

QueuedWaveInDevice::RunState QueuedWaveInDevice::Snapshot() {
    sync::SingleLock lock(lock_);
    RunState state;
    state.running = running_;
    state.generation = generation_;
    state.closed = closed_;
    // While a buffer is queued this is above 0: AddBuffer refuses zero-length buffers and Deliver
    // removes a buffer the moment it is full. That is what lets 0 mean that no buffer is queued.
    if (head_) state.headSpace = head_->dwBufferLength - head_->dwBytesRecorded;
    return state;
}

std::uint32_t QueuedWaveInDevice::Deliver(const std::uint8_t* data, std::uint32_t byteCount,
                                          std::uint64_t generation, bool* current) {
    std::uint32_t taken = 0;
    bool handedBack = false;
    {
        sync::SingleLock lock(lock_);
        // The flag alone is not enough: after a Stop and a quick Start running_ is true again, but
        // data made in generation 4 must not enter the run of generation 5.
        const bool same = running_ && !closed_ && generation == generation_;
        if (current) *current = same;
        if (!same) return 0;
        while (taken < byteCount && head_) {
            WAVEHDR* header = head_;
            const std::uint32_t space = header->dwBufferLength - header->dwBytesRecorded;
            // A chunk may span buffers: of 1000 bytes, 300 fill a head with 300 bytes free, which
            // is handed back, and 700 go into the next one. Without a next buffer the result is
            // 300.
            const std::uint32_t n = std::min(space, byteCount - taken);
            std::memcpy(header->lpData + header->dwBytesRecorded, data + taken, n);
            header->dwBytesRecorded += n;
            taken += n;
            position_ += n;  // a 32-bit count: wraps
            if (header->dwBytesRecorded == header->dwBufferLength) handedBack = PopHeadLocked();
        }
    }
    // One Set covers all the buffers filled in this call, so the caller has to look at the header
    // flags instead of counting signals.
    if (handedBack) event_->Set();
    return taken;
}

MMRESULT QueuedWaveInDevice::CloseQueue() {
    {
        sync::SingleLock lock(lock_);
        if (closed_) return Refused(MMSYSERR_INVALHANDLE);
        if (head_) return Refused(WAVERR_STILLPLAYING);
        closed_ = true;
        running_ = false;
        ++generation_;
    }
    event_->Set();
    return MMSYSERR_NOERROR;
}

void QueuedWaveInDevice::FailForGood(MMRESULT result, std::string reason) {
    bool handedBack = false;
    {
        sync::SingleLock lock(lock_);
        // The first failure wins, so a later one cannot replace the reason the caller is going to
        // see.
        if (closed_ || failure_ != MMSYSERR_NOERROR) return;
        failure_ = result;
        failureReason_ = std::move(reason);
        running_ = false;
        ++generation_;
        while (head_) handedBack = PopHeadLocked();
    }
    if (handedBack) event_->Set();
    Wake();
}

MMRESULT QueuedWaveInDevice::FailedLocked() {
    SetLastFailure(failure_, failureReason_);
    return failure_;
}

bool QueuedWaveInDevice::IsClosed() {
    sync::SingleLock lock(lock_);
    return closed_;
}

void QueuedWaveInDevice::SetPosition(std::uint32_t byteCount) {
    sync::SingleLock lock(lock_);
    position_ = byteCount;
}

bool QueuedWaveInDevice::PopHeadLocked() {
    WAVEHDR* header = head_;
    head_ = header->lpNext;
    // With a stale tail_, the next AddBuffer would link its header behind one already handed back
    // and head_ would never reach it.
    if (!head_) tail_ = nullptr;
    header->lpNext = nullptr;
    // Stored last, because a caller that sees WHDR_DONE may reuse the header at once; the link has
    // been read and cleared by then.
    StoreHeaderFlags(*header, (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE);
    return true;
}

}  // namespace tw::wavein
