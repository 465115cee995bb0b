#pragma once
// Helpers shared by the wave input tests: a ring of buffers with their memory, and waits on
// the device event (never fixed sleeps).

#include <cstdint>
#include <vector>

#include "platform/sync/Clock.h"
#include "platform/sync/Event.h"
#include "platform/wavein/WaveIn.h"
#include "tests/support/Wait.h"

namespace tw::wavein::testing {

struct Buffers {
    Buffers(std::size_t count, std::uint32_t byteCount) : memory(count), headers(count) {
        for (std::size_t i = 0; i < count; ++i) {
            memory[i].assign(byteCount, 0xEE);
            headers[i].lpData = memory[i].data();
            headers[i].dwBufferLength = byteCount;
        }
    }
    // Variable sizes.
    explicit Buffers(const std::vector<std::uint32_t>& sizes)
        : memory(sizes.size()), headers(sizes.size()) {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            memory[i].assign(sizes[i], 0xEE);
            headers[i].lpData = memory[i].data();
            headers[i].dwBufferLength = sizes[i];
        }
    }
    std::vector<std::vector<std::uint8_t>> memory;
    std::vector<WAVEHDR> headers;
};

inline bool IsDone(const WAVEHDR& header) { return HeaderFlags(header) & WHDR_DONE; }

// Waits on the device event until `header` is done; false after timeoutMs.
inline bool WaitDone(sync::Event& event, const WAVEHDR& header, std::uint32_t timeoutMs = 10000) {
    const std::uint64_t deadline =
        sync::TickCount64() +
        static_cast<std::uint64_t>(
            test::ScaledDeadline(std::chrono::milliseconds(timeoutMs)).count());
    for (;;) {
        event.Reset();
        if (IsDone(header)) return true;
        const std::uint64_t now = sync::TickCount64();
        if (now >= deadline) return false;
        sync::WaitFor(event, static_cast<std::uint32_t>(deadline - now));
    }
}

inline WaveInFormat Pcm(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits) {
    WaveInFormat f;
    f.channels = channels;
    f.sampleRate = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

}  // namespace tw::wavein::testing
