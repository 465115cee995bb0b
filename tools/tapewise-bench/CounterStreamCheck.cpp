#include "tools/tapewise-bench/CounterStreamCheck.h"

#include "platform/wavein/TestInputSpec.h"

namespace tw::bench {

using wavein::CounterByte;

bool CounterStreamCheck::Locate(const std::uint8_t* data, std::uint32_t n, std::uint64_t* offset) {
    // Each aligned group of four bytes is the little-endian index of the group; try every
    // alignment and keep the one whose next eight bytes agree.
    for (std::uint32_t a = 0; a < 4 && a + 4 <= n; ++a) {
        const std::uint32_t v = data[a] | data[a + 1] << 8 | data[a + 2] << 16 |
                                static_cast<std::uint32_t>(data[a + 3]) << 24;
        const std::uint64_t at = 4ull * v;
        if (at < a) continue;
        const std::uint64_t start = at - a;
        bool agrees = true;
        for (std::uint32_t i = 0; i < n && i < 12; ++i) {
            if (data[i] != CounterByte(start + i)) agrees = false;
        }
        if (agrees) {
            *offset = start;
            return true;
        }
    }
    return false;
}

void CounterStreamCheck::Draw(const std::uint8_t* data, std::uint32_t byteCount) {
    std::uint32_t i = 0;
    while (i < byteCount) {
        if (data[i] == CounterByte(expected_)) {
            ++expected_;
            ++i;
            continue;
        }
        // A jump: find where the stream goes on.
        std::uint64_t found = 0;
        const bool located = byteCount - i >= 8 && Locate(data + i, byteCount - i, &found);
        if (jumps_.fetch_add(1) == 0) firstJumpAt_.store(expected_);
        if (located) {
            if (found > expected_) skipped_.fetch_add(found - expected_);
            expected_ = found;
            continue;
        }
        // Not counter data here: skip the rest of this buffer.
        expected_ += byteCount - i;
        i = byteCount;
    }
    checked_.fetch_add(byteCount);
}

}  // namespace tw::bench
