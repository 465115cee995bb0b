/*
 * Implements polling and condition-variable waits on top of one scaled deadline. HoldsWithin is
 * the polling loop; the first WaitUntil adds a test failure on timeout, and the second sleeps on
 * the caller's condition variable instead. The step run between polls is shared by the whole
 * process.
 */
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace tw::test {
namespace {

std::function<void(int)>& Step() {
    static std::function<void(int)> step;
    return step;
}

void ReportTimeout(std::string_view what, std::chrono::milliseconds scaled) {
    ADD_FAILURE() << "timed out waiting for " << what << " (" << scaled.count() << " ms)";
}

}  // namespace

std::chrono::milliseconds ScaledDeadline(std::chrono::milliseconds deadline) {
    const char* text = std::getenv("TAPEWISE_TEST_TIME_SCALE");
    if (text == nullptr) return deadline;
    char* end = nullptr;
    const long scale = std::strtol(text, &end, 10);
    // Text that is not wholly a number from 1 to 1000 leaves the deadline unchanged: "10" turns
    // 30000 ms into 300000, while "2x", "0" and "1001" do nothing.
    if (end == text || *end != '\0' || scale < 1 || scale > 1000) return deadline;
    return deadline * scale;
}

int ScaledMs(int deadlineMs) {
    return static_cast<int>(ScaledDeadline(std::chrono::milliseconds(deadlineMs)).count());
}

bool HoldsWithin(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + ScaledDeadline(deadline);
    // The condition is tested before the clock, so it runs at least once, even with a zero
    // deadline.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        if (Step()) {
            Step()(20);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return true;
}

bool WaitUntil(const std::function<bool()>& condition, std::string_view what,
               std::chrono::milliseconds deadline) {
    if (HoldsWithin(condition, deadline)) return true;
    ReportTimeout(what, ScaledDeadline(deadline));
    return false;
}

bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
               const std::function<bool()>& condition, std::string_view what,
               std::chrono::milliseconds deadline) {
    // wait_for releases the lock while sleeping and holds it again whenever the condition runs and
    // on return.
    if (changed.wait_for(lock, ScaledDeadline(deadline), condition)) return true;
    ReportTimeout(what, ScaledDeadline(deadline));
    return false;
}

void SetWaitStep(std::function<void(int ms)> step) { Step() = std::move(step); }

}  // namespace tw::test
