#include "app/RecordingInhibitor.h"

#include <utility>

namespace tw {

RecordingInhibitor::RecordingInhibitor(PowerControl& power) : power_(power) {}

std::string RecordingInhibitor::Reason(const std::string& filePath) {
    const std::size_t slash = filePath.find_last_of('/');
    return "Recording to " + (slash == std::string::npos ? filePath : filePath.substr(slash + 1));
}

void RecordingInhibitor::RecordingStarted(const std::string& filePath) {
    InhibitLock fresh;
    lastResult_ = power_.Inhibit("sleep:idle", "Tapewise", Reason(filePath), "block", fresh);
    // Refused: the recording runs on, under the lock taken before if there is one.
    if (fresh.Held()) lock_ = std::move(fresh);
}

void RecordingInhibitor::RecordingStopped() { lock_.Release(); }

}  // namespace tw
