#include "platform/wavein/PulseSession.h"

namespace tw::wavein {

PulseSession::~PulseSession() {
    if (context_) {
        Lock();
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        Unlock();
    }
    if (loop_ && running_) pa_threaded_mainloop_stop(loop_);
    if (context_) pa_context_unref(context_);
    if (loop_) pa_threaded_mainloop_free(loop_);
}

void PulseSession::ContextState(pa_context*, void* self) {
    static_cast<PulseSession*>(self)->Signal();
}

bool PulseSession::Connect(const std::string& clientName, std::string* error) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) {
        *error = "Could not create the sound server connection's main loop.";
        return false;
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), clientName.c_str());
    if (!context_) {
        *error = "Could not create the sound server connection.";
        return false;
    }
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
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            *error = "No sound server answers (" + LastError() + ").";
            Unlock();
            return false;
        }
        Wait();
    }
    Unlock();
    return true;
}

bool PulseSession::Complete(pa_operation* operation) {
    if (!operation) return false;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) Wait();
    pa_operation_unref(operation);
    return true;
}

std::string PulseSession::LastError() const {
    return context_ ? pa_strerror(pa_context_errno(context_)) : "no connection";
}

}  // namespace tw::wavein
