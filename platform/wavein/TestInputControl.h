#pragma once
// The test hooks of the built-in test input: failures scheduled for any device call, the byte
// position a device starts at, and how often each call was made. Thread-safe: tests set it
// up while the recording thread calls the device.

#include <array>
#include <cstdint>
#include <mutex>

#include "platform/wavein/WaveIn.h"

namespace tw::wavein {

enum class WaveInCall { Open, Prepare, AddBuffer, Start, Stop, Reset, Unprepare, Close, kCount };

class TestInputControl {
public:
    static constexpr int kPermanent = -1;

    // The next `times` calls of `call` fail with `result` (kPermanent: every call until
    // Heal or Clear), then calls succeed again. A failed call changes nothing in the device.
    void Fail(WaveInCall call, MMRESULT result, int times = kPermanent);
    void Heal(WaveInCall call);
    void Clear();  // no failures, start position 0, counts kept

    // Devices opened from now on start with this byte position: it holds from the open until
    // the first Start (also through a Reset before it); later Resets go back to 0.
    void SetStartPosition(std::uint32_t byteCount);
    std::uint32_t StartPosition() const;

    // Devices opened from now on lose `lostBytes` of their stream once it reaches
    // `atStreamByte` (bytes since the open), as a real device overruns when its capture thread
    // stalls: the bytes never reach a buffer (the counter input shows the gap) and the device
    // counts one overrun (OverrunCount). Cleared by Clear.
    void ScheduleOverrun(std::uint64_t atStreamByte, std::uint32_t lostBytes);
    struct Overrun {
        std::uint64_t atStreamByte = 0;
        std::uint32_t lostBytes = 0;  // 0: none scheduled
    };
    Overrun ScheduledOverrun() const;

    std::uint32_t Calls(WaveInCall call) const;     // made, failed or not
    std::uint32_t Failures(WaveInCall call) const;  // failed by a schedule

    // Device side: counts the call and returns the scheduled failure or MMSYSERR_NOERROR.
    MMRESULT Take(WaveInCall call);

private:
    struct Schedule {
        MMRESULT result = MMSYSERR_NOERROR;
        int remaining = 0;  // > 0 failures left, kPermanent, 0 none
        std::uint32_t calls = 0;
        std::uint32_t failures = 0;
    };

    mutable std::mutex mutex_;
    std::array<Schedule, static_cast<std::size_t>(WaveInCall::kCount)> schedules_{};
    std::uint32_t startPosition_ = 0;
    Overrun overrun_;
};

}  // namespace tw::wavein
