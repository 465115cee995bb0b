#pragma once
// Waiting in tests for something another thread or process does. Every deadline goes through
// ScaledDeadline, so a slow machine (a sanitizer run, a loaded CI host) can stretch all of
// them at once: TAPEWISE_TEST_TIME_SCALE=N multiplies them by N (1 when unset or not a
// positive number). Deadlines are generous bounds on a failure, never the expected time.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>

namespace tw::test {

// The default bound for a wait: long enough for any machine; a passing test never waits it.
inline constexpr std::chrono::milliseconds kWaitDeadline{30000};

// `deadline` multiplied by TAPEWISE_TEST_TIME_SCALE.
std::chrono::milliseconds ScaledDeadline(std::chrono::milliseconds deadline);

// The same in whole milliseconds, for the APIs that take an int (QProcess, QDeadlineTimer).
int ScaledMs(int deadlineMs);

// Calls `condition` until it holds (true) or the scaled deadline passes (false, and the test
// fails with "timed out waiting for <what>"). Between calls it runs the wait step: a short
// sleep, or whatever SetWaitStep installed (the Qt test application processes events there).
bool WaitUntil(const std::function<bool()>& condition, std::string_view what,
               std::chrono::milliseconds deadline = kWaitDeadline);

// The same for state guarded by a mutex: `condition` is called with `lock` held, and the wait
// sleeps on `changed`, which whoever changes the state notifies.
bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
               const std::function<bool()>& condition, std::string_view what,
               std::chrono::milliseconds deadline = kWaitDeadline);

// Like WaitUntil, but a timeout is an answer, not a failure: for the callers that give
// something a moment and go on either way (a window the platform may never activate, the
// last threads of a toolkit leaving the task list).
bool HoldsWithin(const std::function<bool()>& condition,
                 std::chrono::milliseconds deadline = kWaitDeadline);

// What WaitUntil does between two calls of the condition, for at most `ms` milliseconds;
// an empty function restores the plain sleep. Set from the test's main thread only.
void SetWaitStep(std::function<void(int ms)> step);

}  // namespace tw::test
