#pragma once
// Keeps the system awake while a recording runs: from the conversion worker's start report
// to its stop report it holds a logind inhibitor lock ("sleep:idle", who "Tapewise", why
// "Recording to " + the recording's file name, mode "block"), so neither suspend nor the
// idle action interrupts a recording that may run for hours without anyone at the machine.
//
// Where the lock cannot be taken (no logind, no system bus, the call refused) the recording
// goes on all the same and nothing is said: a desktop without power management is no reason
// to stop or to bother the user. LastResult() keeps the answer for whoever wants to know.
//
// The main window calls:
//   RecordingStarted(path)  when the converter reports its start (WM_WORKER_STARTED, id 2),
//                           after it asked the recorder to start;
//   RecordingStopped()      when the converter reports its stop (WM_WORKER_STOPPED, id 2).
// A start while a lock is held replaces the lock when the new one can be taken (the new one
// is taken before the old one goes, so there is no moment without one) and keeps the old one
// otherwise; the main window may use this to name the new part after a split
// (WM_FILE_SPLIT). A stop without a lock does nothing. Destruction releases the lock.
//
// User-interface thread only (PowerControl's calls block for a bounded time). The
// PowerControl must outlive this object.

#include <string>

#include "platform/power/InhibitLock.h"
#include "platform/power/PowerControl.h"

namespace tw {

class RecordingInhibitor {
public:
    explicit RecordingInhibitor(PowerControl& power);

    void RecordingStarted(const std::string& filePath);
    void RecordingStopped();

    bool Held() const { return lock_.Held(); }
    // The result of the last attempt to take the lock (code 0 before any attempt).
    const PowerResult& LastResult() const { return lastResult_; }

    // "Recording to " + the file's name without its folder.
    static std::string Reason(const std::string& filePath);

private:
    PowerControl& power_;
    InhibitLock lock_;
    PowerResult lastResult_;
};

}  // namespace tw
