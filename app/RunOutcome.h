#pragma once
// How a run of the program ended, as the process's exit status, so that a scheduler (cron,
// a systemd timer) can tell a recording that failed from one that went well:
//
//   0  the run ended normally (also after Exit, a period with /AX, or SIGTERM/SIGINT/SIGHUP,
//      whose stop closes the file properly);
//   1  a recording was ended by an engine error (capture, codec or file: WM_ENGINE_ERROR),
//      or a run with /AR could not start its recording at all (no usable output format, or
//      the output file could not be prepared);
//   2  no display could be reached for a start that needs windows (no /AR); the program
//      ended before any window was made. Reported by the start-up, not through this object.
//
// The main window marks what went wrong as it happens; the status is read once the main
// window has ended. A mark stays for the rest of the run: a later recording that goes well
// does not make an earlier failure a success.
//
// User-interface thread only.

namespace tw {

class RunOutcome {
public:
    static constexpr int kExitNormal = 0;
    static constexpr int kExitEngineError = 1;
    static constexpr int kExitNoDisplay = 2;

    // On WM_ENGINE_ERROR.
    void EngineErrorEndedRecording() { engineError_ = true; }
    // When /AR asked for a recording that could not be started.
    void AutoRecordNotStarted() { autoRecordFailed_ = true; }

    bool EngineErrorSeen() const { return engineError_; }
    bool AutoRecordFailed() const { return autoRecordFailed_; }

    int ExitStatus() const;

private:
    bool engineError_ = false;
    bool autoRecordFailed_ = false;
};

}  // namespace tw
