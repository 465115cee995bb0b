#pragma once
// Millisecond tick counts from the monotonic clock, and a sleep.

#include <cstdint>

namespace tw::sync {

// Milliseconds since an arbitrary start; wraps after about 49.7 days like the 32-bit count
// the status display was designed around. Use differences, never absolute values.
std::uint32_t TickCount();
std::uint64_t TickCount64();

void SleepMs(std::uint32_t milliseconds);

}  // namespace tw::sync
