#pragma once
// One record stream from a PulseAudio-protocol sound server. The stream lives on its own
// connection, whose main-loop thread is the device's capture thread: each time the server's
// data arrives (and each time the caller changes the queue or the run state) it moves what
// the queued buffers can take out of libpulse's record queue.
//
//  * The server converts the source's audio to the format asked for; the stream is never
//    moved to another source, so a recording never silently comes from another input.
//  * While no buffer is queued the data waits in libpulse's queue, up to a second; beyond
//    that the oldest audio is dropped and counted as an overrun (one per run of drops). The
//    server itself reports no overflow for record streams, so this is where lost audio shows.
//  * A source that goes away (unplugged, its module unloaded) or a server that ends fails
//    the device for good with "The audio input '...' is no longer available".
//  * Start uncorks the stream, Stop and Reset cork it and discard what libpulse still holds.

#include <pulse/pulseaudio.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/wavein/PulseSession.h"
#include "platform/wavein/QueuedWaveInDevice.h"

namespace tw::wavein {

class PulseWaveInDevice final : public QueuedWaveInDevice {
public:
    // Records from source `sourceName` (empty: the server's default source); `description`
    // names it in messages.
    static MMRESULT Open(const std::string& sourceName, const std::string& description,
                         const WaveInFormat& format, sync::Event* event,
                         std::unique_ptr<WaveInDevice>* device);

    ~PulseWaveInDevice() override;

    MMRESULT Close() override;
    // The connection's main-loop thread is the capture thread.
    void SetCapturePriority(int nice) override;
    std::uint32_t OverrunCount() const override {
        return overruns_.load(std::memory_order_relaxed);
    }

private:
    PulseWaveInDevice(std::string sourceName, std::string description, const WaveInFormat& format,
                      sync::Event* event);

    // Creates and connects the stream; loop locked.
    MMRESULT ConnectLocked();
    // Tears the stream down; loop locked.
    void DisconnectLocked();
    // Moves readable data into the queue and follows the run state; loop locked.
    void PumpLocked();
    void DiscardReadableLocked();
    // Drops the fragment at the head of libpulse's queue; false when there is none.
    bool DropFragmentLocked();
    std::string Shown() const;

    void Wake() override;
    static void StreamState(pa_stream* stream, void* self);
    static void StreamRead(pa_stream* stream, std::size_t bytes, void* self);

    const std::string sourceName_;
    const std::string description_;
    PulseSession session_;
    // Guarded by the loop lock.
    pa_stream* stream_ = nullptr;
    bool corked_ = true;
    bool failed_ = false;
    bool open_ = false;       // the open succeeded
    std::string actualName_;  // the source the server chose
    bool dropping_ = false;   // the last data was dropped: one overrun per run of drops
    std::uint64_t seenGeneration_ = 0;
    std::size_t fragmentUsed_ = 0;  // bytes of the peeked fragment already delivered
    std::vector<std::uint8_t> silence_;
    const std::size_t bridgeBytes_;  // what libpulse may hold before the oldest is dropped
    std::atomic<std::uint32_t> overruns_{0};
};

}  // namespace tw::wavein
