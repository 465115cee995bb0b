/*
 * Runs one body at a time on a std::thread and publishes its kernel id for priority changes; after
 * Join, Create may be called again.
 */
#include "platform/sync/Thread.h"

#include <latch>
#include <system_error>

namespace tw::sync {

Thread::~Thread() { Join(); }

bool Thread::Create(std::function<void()> body) {
    if (thread_.joinable()) return false;
    threadId_.store(0, std::memory_order_release);
    std::latch known(1);
    try {
        thread_ = std::thread([this, &known, body = std::move(body)] {
            threadId_.store(CurrentThreadId(), std::memory_order_release);
            known.count_down();
            body();
        });
    } catch (const std::system_error&) {
        return false;
    }
    // Id() is therefore set once Create succeeds. SetPriority relies on this, because an id of 0
    // would make the system calls act on the calling thread.
    known.wait();
    return true;
}

void Thread::Join() {
    if (thread_.joinable()) thread_.join();
    threadId_.store(0, std::memory_order_release);
}

bool Thread::SetPriority(ThreadPriority priority) {
    if (!thread_.joinable()) return false;
    SetThreadNice(Id(), NiceValue(priority));
    return true;
}

}  // namespace tw::sync
