/*
 * Ticks come from the steady clock, so setting the system time does not shift them.
 */
#include "platform/sync/Clock.h"

#include <chrono>
#include <thread>

namespace tw::sync {

std::uint64_t TickCount64() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Keeps the low 32 bits; unsigned differences survive the wrap: 5 - 4294967290 gives 11.
std::uint32_t TickCount() { return static_cast<std::uint32_t>(TickCount64()); }

void SleepMs(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace tw::sync
