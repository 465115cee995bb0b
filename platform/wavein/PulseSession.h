#pragma once
// One connection to a PulseAudio-protocol sound server (PulseAudio itself, or PipeWire's
// pipewire-pulse) with libpulse's threaded main loop: the loop runs on a thread of its own and
// every call into libpulse is made with the loop locked (Lock/Unlock, or from a callback).
//
// The server is the one libpulse finds for this user (PULSE_SERVER, the runtime folder, the
// client configuration); a server that is not running is never started for us.

#include <pulse/pulseaudio.h>
#include <sys/types.h>

#include <functional>
#include <string>

namespace tw::wavein {

class PulseSession {
public:
    PulseSession() = default;
    ~PulseSession();
    PulseSession(const PulseSession&) = delete;
    PulseSession& operator=(const PulseSession&) = delete;

    // Connects and waits until the server answers (or refuses). False with *error set when no
    // server answers. `threadName` (at most 15 characters; empty: libpulse's own) names the
    // loop's thread, as top -H shows it.
    bool Connect(const std::string& clientName, std::string* error,
                 const std::string& threadName = {});

    pa_threaded_mainloop* Loop() const { return loop_; }
    pa_context* Context() const { return context_; }

    void Lock() { pa_threaded_mainloop_lock(loop_); }
    void Unlock() { pa_threaded_mainloop_unlock(loop_); }
    // Loop locked: releases the lock until a callback calls Signal.
    void Wait() { pa_threaded_mainloop_wait(loop_); }
    void Signal() { pa_threaded_mainloop_signal(loop_, 0); }
    bool InLoopThread() const { return loop_ && pa_threaded_mainloop_in_thread(loop_); }
    // The kernel id of the loop's thread once connected; 0 before.
    pid_t LoopThreadId() const { return loopThreadId_; }

    // Loop locked: waits until `operation` is no longer running, then releases it. False
    // for a null operation (the request could not be sent) and when the server does not
    // answer within kAnswerMs.
    bool Complete(pa_operation* operation);

    // Loop locked: waits (releasing the lock) until `done` holds, re-checked at every
    // Signal; false when it still does not after `timeoutMs`. A server that hangs never
    // hangs us.
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

    // How long a request may wait for the server: generous, a loaded machine is slow.
    static constexpr int kAnswerMs = 15000;

    // The text of the context's last error.
    std::string LastError() const;

private:
    static void ContextState(pa_context* context, void* self);
    static void LearnLoopThread(pa_mainloop_api* api, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool running_ = false;
    pid_t loopThreadId_ = 0;
};

}  // namespace tw::wavein
