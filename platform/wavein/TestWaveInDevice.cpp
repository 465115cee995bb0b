/*
 * Generates a tone, a counter or a looped file on its own thread and feeds it to the inherited
 * queue, paced by the clock or as fast as buffers come. GeneratorLoop takes a Snapshot, works out
 * how much is due and calls Produce, which generates a chunk at streamOffset_ and passes it to
 * Deliver. The caller's queue and run operations first ask control_ for a scheduled failure.
 * Closing marks the queue closed before the thread is joined, so the loop finds a reason to end.
 */
#include "platform/wavein/TestWaveInDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "platform/sync/Clock.h"
#include "platform/sync/Priority.h"

namespace tw::wavein {

MMRESULT TestWaveInDevice::Open(const TestInputSpec& spec,
                                std::shared_ptr<TestInputControl> control,
                                const WaveInFormat& format, sync::Event* event,
                                std::unique_ptr<WaveInDevice>* device) {
    if (!device || !event) return MMSYSERR_INVALPARAM;
    if (const MMRESULT fault = control->Take(WaveInCall::Open)) {
        SetLastFailure(fault, "Scheduled failure of the test input.");
        return fault;
    }
    if (CheckPcmFormat(format) != MMSYSERR_NOERROR) {
        SetLastFailure(WAVERR_BADFORMAT, "The test input records uncompressed PCM only.");
        return WAVERR_BADFORMAT;
    }
    std::unique_ptr<LoopedFileSource> file;
    if (spec.kind == TestInputSpec::Kind::File) {
        if (const MMRESULT result = LoopedFileSource::Open(spec.path, format, &file)) return result;
    }
    std::unique_ptr<TestWaveInDevice> opened(
        new TestWaveInDevice(spec, std::move(control), std::move(file), format, event));
    // Set before the thread exists, so the position can be read from the moment the device is
    // open.
    opened->SetPosition(opened->control_->StartPosition());
    // The thread holds a plain pointer to the device, which stays valid because EndThread joins it
    // before the object goes away.
    if (!opened->thread_.Create([dev = opened.get()] { dev->GeneratorLoop(); })) {
        SetLastFailure(MMSYSERR_NOMEM, "Could not start the test input thread.");
        return MMSYSERR_NOMEM;
    }
    ClearLastFailure();
    // The event is set for the open as well, as CloseQueue does for the close, so a waiter can
    // wake up without any buffer being done.
    event->Set();
    *device = std::move(opened);
    return MMSYSERR_NOERROR;
}

// A chunk is a hundredth of a second in whole frames, and at least one frame: 44100 Hz with a
// blockAlign of 4 gives 441 * 4 = 1764 bytes. The overrun is copied here, so scheduling another
// one later does not affect this device.
TestWaveInDevice::TestWaveInDevice(const TestInputSpec& spec,
                                   std::shared_ptr<TestInputControl> control,
                                   std::unique_ptr<LoopedFileSource> file,
                                   const WaveInFormat& format, sync::Event* event)
    : QueuedWaveInDevice(format, event),
      spec_(spec),
      control_(std::move(control)),
      file_(std::move(file)),
      chunkBytes_(std::max<std::uint32_t>(1, format.sampleRate / 100) * format.blockAlign),
      chunk_(chunkBytes_),
      overrun_(control_ ? control_->ScheduledOverrun() : TestInputControl::Overrun{}) {
    // With a blockAlign of 4, 10 lost bytes become 8, and 3 become 0, which means no overrun. A
    // partial frame would shift the channels of everything after the gap.
    overrun_.lostBytes -= overrun_.lostBytes % format.blockAlign;  // whole frames
}

void TestWaveInDevice::SetCapturePriority(int nice) {
    const pid_t id = thread_.Id();
    if (id != 0 && sync::ThreadNice(id) != nice) sync::SetThreadNice(id, nice);
}

TestWaveInDevice::~TestWaveInDevice() {
    if (!IsClosed()) {
        // The base versions are called so that a scheduled failure cannot block the teardown.
        // Reset comes first because CloseQueue refuses while buffers are queued.
        QueuedWaveInDevice::Reset();
        CloseQueue();
    }
    EndThread();
}

// Returns from the enclosing method before the base class is reached, so a scheduled failure
// leaves the queue and run state as they were.
#define TW_FAULT(call)                                                 \
    if (const MMRESULT fault = control_->Take(WaveInCall::call)) {     \
        SetLastFailure(fault, "Scheduled failure of the test input."); \
        return fault;                                                  \
    }

MMRESULT TestWaveInDevice::PrepareHeader(WAVEHDR* header) {
    TW_FAULT(Prepare);
    return QueuedWaveInDevice::PrepareHeader(header);
}
MMRESULT TestWaveInDevice::UnprepareHeader(WAVEHDR* header) {
    TW_FAULT(Unprepare);
    return QueuedWaveInDevice::UnprepareHeader(header);
}
MMRESULT TestWaveInDevice::AddBuffer(WAVEHDR* header) {
    TW_FAULT(AddBuffer);
    return QueuedWaveInDevice::AddBuffer(header);
}
MMRESULT TestWaveInDevice::Start() {
    // A scheduled failure returns before started_ is set, so a retried Start still gets the start
    // position.
    TW_FAULT(Start);
    // The start position holds until the first start, through the reset a recorder makes
    // right after opening; later resets go back to 0 as on any device.
    if (!started_) {
        SetPosition(control_->StartPosition());
        started_ = true;
    }
    return QueuedWaveInDevice::Start();
}
MMRESULT TestWaveInDevice::Stop() {
    TW_FAULT(Stop);
    return QueuedWaveInDevice::Stop();
}
MMRESULT TestWaveInDevice::Reset() {
    TW_FAULT(Reset);
    return QueuedWaveInDevice::Reset();
}
MMRESULT TestWaveInDevice::Close() {
    TW_FAULT(Close);
    const MMRESULT result = CloseQueue();
    // When buffers are still queued the close is refused and the thread keeps running, so the
    // caller can Reset and close again.
    if (result == MMSYSERR_NOERROR) EndThread();
    return result;
}

#undef TW_FAULT

void TestWaveInDevice::EndThread() {
    // The flag is stored before the wake, so a loop roused from its wait sees it on the next pass;
    // the other order could let it go back to sleep and leave Join waiting.
    quit_.store(true, std::memory_order_release);
    wake_.Set();
    thread_.Join();
}

// Fills out with the stream's bytes from streamOffset_ on and moves the offset past them. On false
// the device has failed for good and the offset has not moved.
bool TestWaveInDevice::Generate(std::uint8_t* out, std::uint32_t byteCount) {
    const std::uint32_t frameBytes = format_.blockAlign;
    switch (spec_.kind) {
        case TestInputSpec::Kind::Counter:
            for (std::uint32_t i = 0; i < byteCount; ++i) out[i] = CounterByte(streamOffset_ + i);
            break;
        case TestInputSpec::Kind::File: {
            int error = 0;
            if (!file_->Read(streamOffset_, out, byteCount, &error)) {
                FailForGood(MMSYSERR_ERROR,
                            "Could not read the test input file '" + spec_.path + "' (" +
                                (error ? std::strerror(error) : "it became shorter") + ")");
                return false;
            }
            break;
        }
        case TestInputSpec::Kind::Tone: {
            // The division is exact, because chunks and scheduled losses are both whole frames.
            const std::uint64_t firstFrame = streamOffset_ / frameBytes;
            const std::uint32_t bytesPerSample = format_.bitsPerSample / 8;
            const double step = 2.0 * std::numbers::pi * spec_.frequencyHz / format_.sampleRate;
            for (std::uint32_t f = 0; f < byteCount / frameBytes; ++f) {
                // The phase from the frame number modulo one period keeps the tone exact
                // however long the input runs.
                const double period = format_.sampleRate / spec_.frequencyHz;
                // At 44100 Hz and 440 Hz a period is about 100.23 frames, so frame 1000 is taken
                // as frame 97.95 of its period.
                const double n = std::fmod(static_cast<double>(firstFrame + f), period);
                const double v = 0.5 * std::sin(step * n);
                std::uint8_t* frame = out + f * frameBytes;
                for (std::uint16_t c = 0; c < format_.channels; ++c) {
                    std::uint8_t* s = frame + c * bytesPerSample;
                    if (bytesPerSample == 1) {
                        // 8-bit PCM is unsigned around 128: v runs from -0.5 to 0.5, which gives
                        // 65 to 192.
                        s[0] = static_cast<std::uint8_t>(std::lround(128 + 127 * v));
                    } else {
                        // The largest positive sample, 32767 for 16 bits, so a peak of 0.5 becomes
                        // 16384.
                        const double scale = std::ldexp(1.0, 8 * bytesPerSample - 1) - 1;
                        std::uint32_t x = static_cast<std::uint32_t>(
                            static_cast<std::int32_t>(std::lround(scale * v)));
                        // Writes the low byte first. The unsigned copy holds two's complement, so
                        // -2 in 16 bits comes out as FE FF.
                        for (std::uint32_t b = 0; b < bytesPerSample; ++b) s[b] = x >> (8 * b);
                    }
                }
            }
            break;
        }
    }
    streamOffset_ += byteCount;
    return true;
}

void TestWaveInDevice::Produce(std::uint32_t byteCount, std::uint64_t generation) {
    // Tested only between chunks: with 1764-byte chunks from offset 0, an overrun at byte 5000
    // happens before the chunk at 5292. Zeroing lostBytes makes it happen once.
    const bool overrun = overrun_.lostBytes != 0 && streamOffset_ >= overrun_.atStreamByte;
    if (overrun) {
        // The scheduled overrun: this much of the stream is gone, as on a device whose own
        // buffer ran full.
        streamOffset_ += overrun_.lostBytes;
        overrun_.lostBytes = 0;
        overruns_.fetch_add(1, std::memory_order_relaxed);
    }
    // Taken after the loss, so going back for a discarded chunk does not undo the overrun.
    const std::uint64_t offset = streamOffset_;
    if (!Generate(chunk_.data(), byteCount)) return;
    bool current = false;
    Deliver(chunk_.data(), byteCount, generation, &current);
    // A chunk made just as the device was stopped was never recorded: the stream goes on
    // from it when the device starts again. (Bytes that found no buffer are lost, as on a
    // device, and the stream moves past them.)
    if (!current) streamOffset_ = offset;
}

void TestWaveInDevice::GeneratorLoop() {
    const std::uint32_t frameBytes = format_.blockAlign;
    const std::uint64_t bytesPerSecond =
        static_cast<std::uint64_t>(format_.avgBytesPerSec) * spec_.speed;
    std::uint64_t seenGeneration = 0;
    bool wasRunning = false;
    std::uint64_t runStartMs = 0;
    std::uint64_t producedInRun = 0;
    while (!quit_.load(std::memory_order_acquire)) {
        const RunState state = Snapshot();
        if (state.closed) break;
        if (!state.running) {
            wasRunning = false;
            seenGeneration = state.generation;
            sync::WaitFor(wake_);
            continue;
        }
        // The generation reveals a Stop and Start that both happened between two snapshots;
        // running alone would look unchanged and the old clock would carry on.
        if (!wasRunning || state.generation != seenGeneration) {
            // A run's clock starts with its first queued buffer: the recorder starts the
            // device before it queues, and a real device keeps those first moments in its
            // own buffer (ALSA's bridges half a second) instead of losing them.
            if (state.headSpace == 0) {
                sync::WaitFor(wake_);
                continue;
            }
            wasRunning = true;
            seenGeneration = state.generation;
            runStartMs = sync::TickCount64();
            producedInRun = 0;
        }
        if (spec_.asFastAsQueued) {
            if (state.headSpace == 0) {
                sync::WaitFor(wake_);
                continue;
            }
            std::uint32_t n = std::min(chunkBytes_, state.headSpace);
            // Rounds down to whole frames but never to 0, which would spin without progress. With
            // 4-byte frames, 10 free bytes give 8, while 2 free bytes give 4, whose second half
            // goes to the next buffer or is dropped.
            n = std::max(frameBytes, n - n % frameBytes);
            Produce(n, state.generation);
            continue;
        }
        const std::uint64_t elapsedMs = sync::TickCount64() - runStartMs;
        // At 176400 bytes per second, 25 ms make 4410 bytes due: two chunks of 1764 may go out,
        // and the third has to wait until 5292 are due.
        const std::uint64_t due = elapsedMs * bytesPerSecond / 1000;
        // The limit is one second of wall time at any speed. Leaving a single chunk due avoids
        // racing through the whole backlog.
        if (due > producedInRun + bytesPerSecond) {
            // Far behind (the process was stopped): skip ahead as a device would overrun.
            producedInRun = due - chunkBytes_;
        }
        // One chunk per pass, so a late thread catches up with a fresh Snapshot each time and
        // notices a Stop in between. Chunks are made even with no buffer queued; Deliver then
        // drops them.
        if (producedInRun + chunkBytes_ <= due) {
            // Whole chunks only, so the stream is cut the same way at every speed.
            Produce(chunkBytes_, state.generation);
            producedInRun += chunkBytes_;
            continue;
        }
        // Rounded up, so the chunk really is due when the wait ends. In the example above the
        // third chunk is due at 30 ms, which after 25 ms leaves a wait of 5.
        const std::uint64_t nextDueMs =
            ((producedInRun + chunkBytes_) * 1000 + bytesPerSecond - 1) / bytesPerSecond;
        const std::uint64_t waitMs = nextDueMs > elapsedMs ? nextDueMs - elapsedMs : 1;
        sync::WaitFor(wake_, static_cast<std::uint32_t>(std::min<std::uint64_t>(waitMs, 1000)));
    }
}

}  // namespace tw::wavein
