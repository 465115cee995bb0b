#pragma once
// A generator device of the built-in test input. Its thread produces the signal in chunks
// of 10 ms of audio, paced by the monotonic clock (N times real time) with timed waits on an
// event, or as fast as buffers are queued. Every call first asks the control for a
// scheduled failure.

#include <atomic>
#include <memory>
#include <vector>

#include "platform/sync/Event.h"
#include "platform/sync/Thread.h"
#include "platform/wavein/LoopedFileSource.h"
#include "platform/wavein/QueuedWaveInDevice.h"
#include "platform/wavein/TestInputControl.h"
#include "platform/wavein/TestInputSpec.h"

namespace tw::wavein {

class TestWaveInDevice final : public QueuedWaveInDevice {
public:
    // Opens a file source, checks the format, and starts the generator thread.
    static MMRESULT Open(const TestInputSpec& spec, std::shared_ptr<TestInputControl> control,
                         const WaveInFormat& format, sync::Event* event,
                         std::unique_ptr<WaveInDevice>* device);

    ~TestWaveInDevice() override;

    MMRESULT PrepareHeader(WAVEHDR* header) override;
    MMRESULT UnprepareHeader(WAVEHDR* header) override;
    MMRESULT AddBuffer(WAVEHDR* header) override;
    MMRESULT Start() override;
    MMRESULT Stop() override;
    MMRESULT Reset() override;
    MMRESULT Close() override;
    std::uint32_t OverrunCount() const override {
        return overruns_.load(std::memory_order_relaxed);
    }
    void SetCapturePriority(int nice) override;

private:
    TestWaveInDevice(const TestInputSpec& spec, std::shared_ptr<TestInputControl> control,
                     std::unique_ptr<LoopedFileSource> file, const WaveInFormat& format,
                     sync::Event* event);

    void Wake() override { wake_.Set(); }
    void GeneratorLoop();
    // False when a file source could no longer be read: the device has then failed for good.
    bool Generate(std::uint8_t* out, std::uint32_t byteCount);
    void Produce(std::uint32_t byteCount, std::uint64_t generation);
    void EndThread();

    const TestInputSpec spec_;
    const std::shared_ptr<TestInputControl> control_;
    const std::unique_ptr<LoopedFileSource> file_;  // a file source (generator thread)
    const std::uint32_t chunkBytes_;                // 10 ms, whole frames
    sync::Event wake_{sync::Event::Reset::Auto};
    bool started_ = false;  // caller's thread only

    // generator thread only
    std::vector<std::uint8_t> chunk_;
    std::uint64_t streamOffset_ = 0;     // bytes generated since the open
    TestInputControl::Overrun overrun_;  // the scheduled one, taken at the open; done: 0 bytes

    // Written by the caller at close, read by the generator at every wake-up.
    std::atomic<bool> quit_{false};
    // Written by the generator, read by anyone.
    std::atomic<std::uint32_t> overruns_{0};
    sync::Thread thread_;
};

}  // namespace tw::wavein
