/*
 * Keeps one libpulse context on a threaded main loop and turns its callbacks into blocking waits.
 * Connect builds the loop and the context, starts the thread and waits for the context to settle;
 * later requests wait through Complete. Both rest on WaitUntil, which sleeps with the lock
 * released and tests its condition again after each signal. The waits and the destructor belong to
 * threads other than the loop's own.
 */
#include "platform/wavein/PulseSession.h"

#include <pulse/rtclock.h>

#include "platform/sync/Priority.h"

namespace tw::wavein {
namespace {

// Lives on the stack of WaitUntil, which frees the timer before it returns, so the callback never
// sees a dead object.
struct Deadline {
    PulseSession* session;
    bool passed = false;
};

void DeadlinePassed(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
    auto* deadline = static_cast<Deadline*>(userdata);
    deadline->passed = true;
    deadline->session->Signal();
}

}  // namespace

// Copes with a Connect that stopped at any step. The callback goes first, so that the disconnect
// does not call back into this object, and the loop goes last, because the context uses its API.
PulseSession::~PulseSession() {
    if (context_) {
        Lock();
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        Unlock();
    }
    // Stopping joins the loop's thread, which needs the lock to finish, so the lock must be free
    // here.
    if (loop_ && running_) pa_threaded_mainloop_stop(loop_);
    if (context_) pa_context_unref(context_);
    if (loop_) pa_threaded_mainloop_free(loop_);
}

void PulseSession::ContextState(pa_context*, void* self) {
    static_cast<PulseSession*>(self)->Signal();
}

void PulseSession::LearnLoopThread(pa_mainloop_api*, void* self) {
    auto* session = static_cast<PulseSession*>(self);
    session->loopThreadId_ = sync::CurrentThreadId();
    session->Signal();
}

bool PulseSession::Connect(const std::string& clientName, std::string* error,
                           const std::string& threadName) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) {
        *error = "Could not create the sound server connection's main loop.";
        return false;
    }
    if (!threadName.empty()) pa_threaded_mainloop_set_name(loop_, threadName.c_str());
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), clientName.c_str());
    if (!context_) {
        *error = "Could not create the sound server connection.";
        return false;
    }
    // Set before connecting, so that no state change goes unnoticed.
    pa_context_set_state_callback(context_, &PulseSession::ContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        *error = "No sound server answers (" + LastError() + ").";
        return false;
    }
    if (pa_threaded_mainloop_start(loop_) < 0) {
        *error = "Could not start the sound server connection's thread.";
        return false;
    }
    running_ = true;
    Lock();
    // The loop's thread tells its id from inside the loop; it answers before the server does.
    pa_mainloop_api_once(pa_threaded_mainloop_get_api(loop_), &PulseSession::LearnLoopThread, this);
    const bool answered = WaitUntil(
        [this] {
            // Two things must have happened: the thread id is known, and the context is either
            // ready or has failed. The steps between, such as authorizing, keep the wait going.
            return loopThreadId_ != 0 && (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ||
                                          pa_context_get_state(context_) == PA_CONTEXT_READY);
        },
        kAnswerMs);
    const bool ready = pa_context_get_state(context_) == PA_CONTEXT_READY;
    if (!answered) {
        *error = "The sound server did not answer within " + std::to_string(kAnswerMs / 1000) +
                 " seconds.";
    } else if (!ready) {
        *error = "No sound server answers (" + LastError() + ").";
    }
    Unlock();
    return answered && ready;
}

bool PulseSession::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return true;
    Deadline deadline{this};
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    // The timer takes microseconds: 15000 ms become 15000000.
    pa_time_event* event =
        pa_context_rttime_new(context_, pa_rtclock_now() + static_cast<pa_usec_t>(timeoutMs) * 1000,
                              &DeadlinePassed, &deadline);
    while (!done() && !deadline.passed) Wait();
    if (event) api->time_free(event);
    // The condition decides, not the timer, so an answer that arrives together with the deadline
    // still counts.
    return done();
}

// True means that the operation has ended, not that the server granted it.
bool PulseSession::Complete(pa_operation* operation) {
    if (!operation) return false;
    const bool answered =
        WaitUntil([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; },
                  kAnswerMs);
    // Once cancelled, the operation no longer calls its callback, whose userdata may be on the
    // caller's stack, as in ListSources.
    if (!answered) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return answered;
}

std::string PulseSession::LastError() const {
    return context_ ? pa_strerror(pa_context_errno(context_)) : "no connection";
}

}  // namespace tw::wavein
