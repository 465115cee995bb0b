#include "app/ExitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tw {
namespace {

// The pipe between the handler and the event loop, made once and never closed: a handler
// still running on another thread while an ExitSignals object goes must never write into a
// closed (and perhaps already reused) descriptor. The write end is read by the handler on any
// thread; a lock-free atomic is safe to read there. Both are set once, by the user-interface
// thread, before any handler is installed.
std::atomic<int> gWriteFd{-1};
int gReadFd = -1;
static_assert(std::atomic<int>::is_always_lock_free);

// Set while an ExitSignals object owns the handlers (user-interface thread only).
bool gInstalled = false;

extern "C" void OnExitSignal(int number) {
    const int savedErrno = errno;
    const int fd = gWriteFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(number);
        // A full pipe drops the signal: the handler must never block.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

bool EnsurePipe(std::string& error) {
    if (gReadFd >= 0) return true;
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = std::string("cannot create the signal pipe (") + std::strerror(errno) + ")";
        return false;
    }
    gReadFd = fds[0];
    gWriteFd.store(fds[1], std::memory_order_relaxed);
    return true;
}

// Everything in the pipe now, appended to `numbers`.
void ReadPending(std::vector<unsigned char>& numbers) {
    unsigned char buffer[256];
    for (;;) {
        const ssize_t got = ::read(gReadFd, buffer, sizeof buffer);
        if (got > 0) {
            numbers.insert(numbers.end(), buffer, buffer + got);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return;  // EAGAIN: the pipe is empty
    }
}

}  // namespace

struct ExitSignals::Previous {
    std::array<struct sigaction, 3> actions{};
    std::size_t count = 0;  // how many of Numbers() were replaced
};

const std::array<int, 3>& ExitSignals::Numbers() {
    static const std::array<int, 3> numbers = {SIGTERM, SIGINT, SIGHUP};
    return numbers;
}

ExitSignals::ExitSignals(QObject* parent) : QObject(parent), previous_(new Previous) {
    if (gInstalled) {
        error_ = "the exit signals are already handled by another object";
        return;
    }
    if (!EnsurePipe(error_)) return;
    notifier_ = std::make_unique<QSocketNotifier>(gReadFd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ExitSignals::Drain);

    gInstalled = true;
    installed_ = true;
    struct sigaction action {};
    action.sa_handler = &OnExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : Numbers()) {
        if (::sigaction(number, &action, &previous_->actions[previous_->count]) != 0) {
            error_ = std::string("cannot handle signal ") + std::to_string(number) + " (" +
                     std::strerror(errno) + ")";
            Uninstall();
            return;
        }
        ++previous_->count;
    }
}

ExitSignals::~ExitSignals() { Uninstall(); }

void ExitSignals::Uninstall() {
    if (!installed_) return;
    for (std::size_t i = previous_->count; i-- > 0;)
        ::sigaction(Numbers()[i], &previous_->actions[i], nullptr);
    previous_->count = 0;
    notifier_.reset();
    // What came after the last turn of the event loop belonged to this object: the next
    // owner must not take it for its own.
    std::vector<unsigned char> stale;
    ReadPending(stale);
    gInstalled = false;
    installed_ = false;
}

void ExitSignals::Drain() {
    // Everything that is there now, then one Received() per byte: a receiver may run a
    // nested event loop or destroy this object, and neither may lose or repeat a signal.
    std::vector<unsigned char> numbers;
    ReadPending(numbers);
    QPointer<ExitSignals> alive(this);
    for (unsigned char number : numbers) {
        Q_EMIT Received(number);
        if (!alive) return;
    }
}

}  // namespace tw
