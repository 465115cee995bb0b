#pragma once
// What the benchmark learns about device restarts from the device calls the recording thread
// makes: each restart is a Stop followed by a Start; the audio a real device would lose is the
// time from the Stop until the first buffer is queued again after the Start.
// Written on the recording thread, read by the main thread after the recording has stopped
// (and while it runs, for the interval lines): guarded by the mutex.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tw::bench {

struct RestartRecord {
    double atWallSeconds = 0;  // since the log was created
    double stopToStartMs = 0;  // device stopped, not yet started again
    double stopToQueueMs = 0;  // device stopped, or started with no buffer to fill
};

class RestartLog {
public:
    RestartLog();

    // Device calls, on the recording thread.
    void OnStop();
    void OnStart();
    void OnAddBuffer();

    // Completed restarts so far.
    std::vector<RestartRecord> Restarts() const;

private:
    using Clock = std::chrono::steady_clock;
    const Clock::time_point created_;
    mutable std::mutex mutex_;
    bool stopped_ = false;    // a Stop without a Start after it (mutex_)
    bool restarted_ = false;  // started after a Stop, no buffer queued yet (mutex_)
    Clock::time_point stopAt_{};
    RestartRecord current_;                // (mutex_)
    std::vector<RestartRecord> restarts_;  // (mutex_)
};

}  // namespace tw::bench
