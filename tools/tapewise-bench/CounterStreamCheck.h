#pragma once
// Checks, buffer by buffer as the recording thread hands them on, that the captured audio of
// the test input's `counter` signal is its stream without a byte missing or repeated (the
// stream offset of each byte is encoded in the signal, so a jump shows where audio was lost).
// Draw runs on the recording thread; the results are read after the recording has stopped
// (atomics, so reading them while it runs is harmless too).

#include <atomic>
#include <cstdint>

#include "engine/OscilloscopeSink.h"

namespace tw::bench {

class CounterStreamCheck final : public OscilloscopeSink {
public:
    void Draw(const std::uint8_t* data, std::uint32_t byteCount) override;

    std::uint64_t BytesChecked() const { return checked_.load(); }
    std::uint64_t Discontinuities() const { return jumps_.load(); }
    // Bytes of stream skipped over by all the jumps forward (negative jumps add nothing).
    std::uint64_t BytesSkipped() const { return skipped_.load(); }
    // Stream offset at which the first jump was seen; 0 when there was none.
    std::uint64_t FirstJumpAt() const { return firstJumpAt_.load(); }

private:
    // The stream offset at which `data` (n >= 8 bytes) lies, if it is counter data.
    static bool Locate(const std::uint8_t* data, std::uint32_t n, std::uint64_t* offset);

    std::uint64_t expected_ = 0;  // stream offset of the next byte (recording thread)
    std::atomic<std::uint64_t> checked_{0};
    std::atomic<std::uint64_t> jumps_{0};
    std::atomic<std::uint64_t> skipped_{0};
    std::atomic<std::uint64_t> firstJumpAt_{0};
};

}  // namespace tw::bench
