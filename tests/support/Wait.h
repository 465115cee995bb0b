#pragma once
// Waiting in tests for something another thread or process does. Every deadline goes through
// ScaledDeadline, so a slow machine (a sanitizer run, a loaded CI host) can stretch all of
// them at once: TAPEWISE_TEST_TIME_SCALE=N multiplies them by N (1 when unset or not a
// positive number). Deadlines are generous bounds on a failure, never the expected time.

#include <chrono>
#include <functional>
#include <string_view>

namespace tw::test {

// The default bound for a wait: long enough for any machine; a passing test never waits it.
inline constexpr std::chrono::milliseconds kWaitDeadline{30000};

// `deadline` multiplied by TAPEWISE_TEST_TIME_SCALE.
std::chrono::milliseconds ScaledDeadline(std::chrono::milliseconds deadline);

// Calls `condition` until it holds (true) or the scaled deadline passes (false, and the test
// fails with "timed out waiting for <what>"). Between calls it runs the wait step: a short
// sleep, or whatever SetWaitStep installed (the Qt test application processes events there).
bool WaitUntil(const std::function<bool()>& condition, std::string_view what,
               std::chrono::milliseconds deadline = kWaitDeadline);

// What WaitUntil does between two calls of the condition, for at most `ms` milliseconds;
// an empty function restores the plain sleep. Set from the test's main thread only.
void SetWaitStep(std::function<void(int ms)> step);

}  // namespace tw::test
