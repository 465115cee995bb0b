/*
 * Times restarts as a small state machine: OnStop notes the time, OnStart turns stopped_ into
 * restarted_, and the next OnAddBuffer stores the record.
 */
#include "tools/tapewise-bench/RestartLog.h"

namespace tw::bench {

namespace {
double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}
}  // namespace

RestartLog::RestartLog() : created_(Clock::now()) { restarts_.reserve(64); }

void RestartLog::OnStop() {
    std::lock_guard lock(mutex_);
    // A further Stop before a buffer is queued keeps the first stop time, so the gap covers the
    // whole outage.
    if (stopped_ || restarted_) return;
    stopped_ = true;
    stopAt_ = Clock::now();
}

void RestartLog::OnStart() {
    std::lock_guard lock(mutex_);
    if (!stopped_) return;
    const Clock::time_point now = Clock::now();
    stopped_ = false;
    restarted_ = true;
    current_.atWallSeconds = std::chrono::duration<double>(stopAt_ - created_).count();
    current_.stopToStartMs = Ms(now - stopAt_);
}

void RestartLog::OnAddBuffer() {
    std::lock_guard lock(mutex_);
    if (!restarted_) return;
    restarted_ = false;
    // Counted from the Stop: Stop at 100 ms, Start at 130, AddBuffer at 150 give 30 and 50.
    current_.stopToQueueMs = Ms(Clock::now() - stopAt_);
    restarts_.push_back(current_);
}

std::vector<RestartRecord> RestartLog::Restarts() const {
    std::lock_guard lock(mutex_);
    return restarts_;
}

}  // namespace tw::bench
