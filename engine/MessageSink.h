#pragma once
// Where the workers post their messages. Post() may be called from any thread, must never
// block on the receiver and must keep the posting order of each thread. The main window's
// sink turns each post into a queued event on the user-interface thread.

#include <cstdint>

namespace tw {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) = 0;
};

}  // namespace tw
