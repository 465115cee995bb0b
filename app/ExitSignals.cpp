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

// The pipe's write end for the handler. Written by the user-interface thread before the
// handlers are installed and after they are removed; read by the handler on any thread. A
// lock-free atomic is safe to read in a signal handler.
std::atomic<int> gWriteFd{-1};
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
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        error_ = std::string("cannot create the signal pipe (") + std::strerror(errno) + ")";
        return;
    }
    readFd_ = fds[0];
    writeFd_ = fds[1];
    notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ExitSignals::Drain);

    gWriteFd.store(writeFd_, std::memory_order_relaxed);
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
    if (installed_) {
        for (std::size_t i = previous_->count; i-- > 0;)
            ::sigaction(Numbers()[i], &previous_->actions[i], nullptr);
        previous_->count = 0;
        gWriteFd.store(-1, std::memory_order_relaxed);
        gInstalled = false;
        installed_ = false;
    }
    notifier_.reset();
    if (readFd_ >= 0) ::close(readFd_);
    if (writeFd_ >= 0) ::close(writeFd_);
    readFd_ = writeFd_ = -1;
}

void ExitSignals::Drain() {
    // Everything that is there now, then one Received() per byte: a receiver may run a
    // nested event loop or destroy this object, and neither may lose or repeat a signal.
    std::vector<unsigned char> numbers;
    unsigned char buffer[256];
    for (;;) {
        const ssize_t got = ::read(readFd_, buffer, sizeof buffer);
        if (got > 0) {
            numbers.insert(numbers.end(), buffer, buffer + got);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;  // EAGAIN: the pipe is empty
    }
    QPointer<ExitSignals> alive(this);
    for (unsigned char number : numbers) {
        Q_EMIT Received(number);
        if (!alive) return;
    }
}

}  // namespace tw
