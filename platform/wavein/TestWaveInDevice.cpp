#include "platform/wavein/TestWaveInDevice.h"

#include "platform/sync/Priority.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <utility>

#include "platform/sync/Clock.h"

namespace tw::wavein {
namespace {

std::uint32_t Le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The sample data of a file source for `format`, or a failure with its reason.
MMRESULT LoadFile(const std::string& path, const WaveInFormat& format,
                  std::vector<std::uint8_t>* data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetLastFailure(MMSYSERR_BADDEVICEID,
                       "Could not open the test input file '" + path + "' (" +
                           std::strerror(errno) + ")");
        return MMSYSERR_BADDEVICEID;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    auto badFormat = [&](const std::string& why) {
        SetLastFailure(WAVERR_BADFORMAT, "Test input file '" + path + "': " + why);
        return WAVERR_BADFORMAT;
    };
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes.data() + 8, "WAVE", 4) == 0) {
        bool formatSeen = false;
        std::size_t at = 12;
        while (at + 8 <= bytes.size()) {
            const std::uint32_t size = Le32(&bytes[at + 4]);
            const std::uint8_t* body = &bytes[at + 8];
            const std::size_t available = bytes.size() - (at + 8);
            if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
                if (size < 16 || available < 16) return badFormat("its fmt chunk is too short");
                if (Le16(body) != 1 || Le16(body + 2) != format.channels ||
                    Le32(body + 4) != format.sampleRate || Le16(body + 14) != format.bitsPerSample) {
                    return badFormat("its format is not the one being recorded");
                }
                formatSeen = true;
            } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
                if (!formatSeen) return badFormat("its data comes before its format");
                const std::size_t n = std::min<std::size_t>(size, available);
                data->assign(body, body + (n - n % format.blockAlign));
                break;
            }
            at += 8 + static_cast<std::size_t>(size) + (size & 1);
        }
    } else {
        if (format.bitsPerSample != 16) return badFormat("raw input is 16-bit PCM");
        data->assign(bytes.begin(), bytes.end() - bytes.size() % format.blockAlign);
    }
    if (data->empty()) return badFormat("it holds no samples");
    return MMSYSERR_NOERROR;
}

}  // namespace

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
    std::vector<std::uint8_t> fileData;
    if (spec.kind == TestInputSpec::Kind::File) {
        if (const MMRESULT result = LoadFile(spec.path, format, &fileData)) return result;
    }
    std::unique_ptr<TestWaveInDevice> opened(
        new TestWaveInDevice(spec, std::move(control), std::move(fileData), format, event));
    opened->SetPosition(opened->control_->StartPosition());
    if (!opened->thread_.Create([dev = opened.get()] { dev->GeneratorLoop(); })) {
        SetLastFailure(MMSYSERR_NOMEM, "Could not start the test input thread.");
        return MMSYSERR_NOMEM;
    }
    ClearLastFailure();
    event->Set();
    *device = std::move(opened);
    return MMSYSERR_NOERROR;
}

TestWaveInDevice::TestWaveInDevice(const TestInputSpec& spec,
                                   std::shared_ptr<TestInputControl> control,
                                   std::vector<std::uint8_t> fileData, const WaveInFormat& format,
                                   sync::Event* event)
    : QueuedWaveInDevice(format, event),
      spec_(spec),
      control_(std::move(control)),
      fileData_(std::move(fileData)),
      chunkBytes_(std::max<std::uint32_t>(1, format.sampleRate / 100) * format.blockAlign),
      chunk_(chunkBytes_),
      overrun_(control_ ? control_->ScheduledOverrun() : TestInputControl::Overrun{}) {
    overrun_.lostBytes -= overrun_.lostBytes % format.blockAlign;  // whole frames
}

void TestWaveInDevice::SetCapturePriority(int nice) {
    const pid_t id = thread_.Id();
    if (id != 0 && sync::ThreadNice(id) != nice) sync::SetThreadNice(id, nice);
}

TestWaveInDevice::~TestWaveInDevice() {
    if (!IsClosed()) {
        QueuedWaveInDevice::Reset();
        CloseQueue();
    }
    EndThread();
}

#define TW_FAULT(call)                                          \
    if (const MMRESULT fault = control_->Take(WaveInCall::call)) { \
        SetLastFailure(fault, "Scheduled failure of the test input."); \
        return fault;                                           \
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
    if (result == MMSYSERR_NOERROR) EndThread();
    return result;
}

#undef TW_FAULT

void TestWaveInDevice::EndThread() {
    quit_.store(true, std::memory_order_release);
    wake_.Set();
    thread_.Join();
}

void TestWaveInDevice::Generate(std::uint8_t* out, std::uint32_t byteCount) {
    const std::uint32_t frameBytes = format_.blockAlign;
    switch (spec_.kind) {
        case TestInputSpec::Kind::Counter:
            for (std::uint32_t i = 0; i < byteCount; ++i) out[i] = CounterByte(streamOffset_ + i);
            break;
        case TestInputSpec::Kind::File: {
            std::uint32_t done = 0;
            while (done < byteCount) {
                const std::size_t at = (streamOffset_ + done) % fileData_.size();
                const std::size_t n = std::min<std::size_t>(byteCount - done, fileData_.size() - at);
                std::memcpy(out + done, fileData_.data() + at, n);
                done += static_cast<std::uint32_t>(n);
            }
            break;
        }
        case TestInputSpec::Kind::Tone: {
            const std::uint64_t firstFrame = streamOffset_ / frameBytes;
            const std::uint32_t bytesPerSample = format_.bitsPerSample / 8;
            const double step = 2.0 * std::numbers::pi * spec_.frequencyHz / format_.sampleRate;
            for (std::uint32_t f = 0; f < byteCount / frameBytes; ++f) {
                // The phase from the frame number modulo one period keeps the tone exact
                // however long the input runs.
                const double period = format_.sampleRate / spec_.frequencyHz;
                const double n = std::fmod(static_cast<double>(firstFrame + f), period);
                const double v = 0.5 * std::sin(step * n);
                std::uint8_t* frame = out + f * frameBytes;
                for (std::uint16_t c = 0; c < format_.channels; ++c) {
                    std::uint8_t* s = frame + c * bytesPerSample;
                    if (bytesPerSample == 1) {
                        s[0] = static_cast<std::uint8_t>(std::lround(128 + 127 * v));
                    } else {
                        const double scale = std::ldexp(1.0, 8 * bytesPerSample - 1) - 1;
                        std::uint32_t x = static_cast<std::uint32_t>(
                            static_cast<std::int32_t>(std::lround(scale * v)));
                        for (std::uint32_t b = 0; b < bytesPerSample; ++b) s[b] = x >> (8 * b);
                    }
                }
            }
            break;
        }
    }
    streamOffset_ += byteCount;
}

void TestWaveInDevice::Produce(std::uint32_t byteCount, std::uint64_t generation) {
    const bool overrun = overrun_.lostBytes != 0 && streamOffset_ >= overrun_.atStreamByte;
    if (overrun) {
        // The scheduled overrun: this much of the stream is gone, as on a device whose own
        // buffer ran full.
        streamOffset_ += overrun_.lostBytes;
        overrun_.lostBytes = 0;
        overruns_.fetch_add(1, std::memory_order_relaxed);
    }
    const std::uint64_t offset = streamOffset_;
    Generate(chunk_.data(), byteCount);
    bool current = false;
    Deliver(chunk_.data(), byteCount, generation, &current);
    // A chunk made just as the device was stopped was never recorded: the stream goes on
    // from it when the device starts again. (Bytes that found no buffer are lost, as on a
    // device, and the stream moves past them.)
    if (!current) streamOffset_ = offset;
}

void TestWaveInDevice::GeneratorLoop() {
    const std::uint32_t frameBytes = format_.blockAlign;
    const std::uint64_t bytesPerSecond = static_cast<std::uint64_t>(format_.avgBytesPerSec) * spec_.speed;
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
            n = std::max(frameBytes, n - n % frameBytes);
            Produce(n, state.generation);
            continue;
        }
        const std::uint64_t elapsedMs = sync::TickCount64() - runStartMs;
        const std::uint64_t due = elapsedMs * bytesPerSecond / 1000;
        if (due > producedInRun + bytesPerSecond) {
            // Far behind (the process was stopped): skip ahead as a device would overrun.
            producedInRun = due - chunkBytes_;
        }
        if (producedInRun + chunkBytes_ <= due) {
            // Whole chunks only, so the stream is cut the same way at every speed.
            Produce(chunkBytes_, state.generation);
            producedInRun += chunkBytes_;
            continue;
        }
        const std::uint64_t nextDueMs = ((producedInRun + chunkBytes_) * 1000 + bytesPerSecond - 1) / bytesPerSecond;
        const std::uint64_t waitMs = nextDueMs > elapsedMs ? nextDueMs - elapsedMs : 1;
        sync::WaitFor(wake_, static_cast<std::uint32_t>(std::min<std::uint64_t>(waitMs, 1000)));
    }
}

}  // namespace tw::wavein
