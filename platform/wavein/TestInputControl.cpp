/*
 * Holds a failure schedule and two counters for each kind of device call, plus the start position
 * and overrun that devices pick up, all behind one mutex. Tests fill the schedules, and the device
 * passes its calls through Take, which counts them and decides whether they fail.
 */
#include "platform/wavein/TestInputControl.h"

namespace tw::wavein {

void TestInputControl::Fail(WaveInCall call, MMRESULT result, int times) {
    std::lock_guard<std::mutex> lock(mutex_);
    Schedule& s = schedules_[static_cast<std::size_t>(call)];
    s.result = result;
    // Replaces an earlier schedule for the same call instead of adding to it; the counters go on.
    s.remaining = times;
}

void TestInputControl::Heal(WaveInCall call) {
    std::lock_guard<std::mutex> lock(mutex_);
    schedules_[static_cast<std::size_t>(call)].remaining = 0;
}

void TestInputControl::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Schedule& s : schedules_) s.remaining = 0;
    startPosition_ = 0;
    overrun_ = Overrun{};
}

void TestInputControl::ScheduleOverrun(std::uint64_t atStreamByte, std::uint32_t lostBytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    overrun_ = Overrun{atStreamByte, lostBytes};
}

TestInputControl::Overrun TestInputControl::ScheduledOverrun() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return overrun_;
}

void TestInputControl::SetStartPosition(std::uint32_t byteCount) {
    std::lock_guard<std::mutex> lock(mutex_);
    startPosition_ = byteCount;
}

std::uint32_t TestInputControl::StartPosition() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return startPosition_;
}

std::uint32_t TestInputControl::Calls(WaveInCall call) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return schedules_[static_cast<std::size_t>(call)].calls;
}

std::uint32_t TestInputControl::Failures(WaveInCall call) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return schedules_[static_cast<std::size_t>(call)].failures;
}

MMRESULT TestInputControl::Take(WaveInCall call) {
    std::lock_guard<std::mutex> lock(mutex_);
    Schedule& s = schedules_[static_cast<std::size_t>(call)];
    ++s.calls;
    // With two failures scheduled, remaining goes 2, 1, 0 and the third call succeeds. kPermanent
    // is negative, so the decrement below skips it and it lasts until Heal or Clear zeroes it.
    if (s.remaining == 0) return MMSYSERR_NOERROR;
    if (s.remaining > 0) --s.remaining;
    ++s.failures;
    return s.result;
}

}  // namespace tw::wavein
