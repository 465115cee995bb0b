#pragma once
// A private X server for tests: Xvfb on a display number it chooses itself (-displayfd), told
// back once it accepts clients. Stopped (SIGTERM, waited for) on destruction.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace tw::test {

class XvfbServer {
public:
    static constexpr const char* kProgram = "/usr/bin/Xvfb";
    static bool Installed() { return ::access(kProgram, X_OK) == 0; }

    ~XvfbServer() { Stop(); }

    // The display (":N") once the server is ready; empty when it did not start within a
    // generous deadline.
    std::string Start() {
        int ready[2];
        if (::pipe(ready) != 0) return {};
        pid_ = ::fork();
        if (pid_ < 0) return {};
        if (pid_ == 0) {
            ::close(ready[0]);
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            const std::string fd = std::to_string(ready[1]);
            // -noreset: an X server resets when its last client leaves, and refuses the
            // connections that arrive meanwhile; a display probe that connects and leaves
            // just before the program connects would race that reset.
            ::execl(kProgram, kProgram, "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset",
                    "-screen", "0", "320x240x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        std::string number;
        pollfd p{ready[0], POLLIN, 0};
        while (::poll(&p, 1, 60000) == 1) {
            char c;
            if (::read(ready[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(ready[0]);
        if (number.empty()) {
            Stop();
            return {};
        }
        return ":" + number;
    }

    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

}  // namespace tw::test
