#pragma once
// A private X server for tests: Xvfb on a display number of its own, returned once the server
// has answered a real X connection setup on both of its local sockets. Stopped (SIGTERM,
// waited for) on destruction.
//
// Why not simply `-displayfd` without a number: Xvfb then takes the lowest number whose
// sockets it can bind, and takes no lock file. With tests in parallel, a server being torn
// down on :N closes its abstract socket before it unlinks /tmp/.X11-unix/XN, so a new server
// binding :N in that gap can lose its socket file to the old one; and a server resets when
// its last client leaves (a probing connection is enough). Under load that showed as a server
// reported ready that the next client could not connect to. A number handed out that way is
// also the next server's the moment this one stops, so "the stopped server is gone" cannot be
// checked either.
//
// So every server here gets a number from a high range, reserved for the whole life of the
// object (an abstract socket "tapewise-test-display-N" bound by this process, released by the
// kernel when the process ends), and runs with -noreset so that a probing connection never
// makes it reset. Xvfb still takes its own lock file for an explicit number; another X
// server already on that number makes it exit, and the next number is tried.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>

#include "tests/support/Wait.h"

namespace tw::test {

class XvfbServer {
public:
    static constexpr const char* kProgram = "/usr/bin/Xvfb";
    static bool Installed() { return ::access(kProgram, X_OK) == 0; }

    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() {
        Stop();
        if (reservation_ >= 0) ::close(reservation_);
    }

    // The display (":N") once the server answers; empty when no server came up within
    // generous deadlines. `screen` is Xvfb's screen geometry ("WxHxDepth").
    std::string Start(const std::string& screen = "320x240x24") {
        Stop();
        std::random_device seed;
        std::minstd_rand random(seed());
        for (int attempt = 0; attempt < 40; ++attempt) {
            if (reservation_ < 0 && !Reserve(static_cast<int>(1000 + random() % 30000))) continue;
            if (Launch(screen)) return ":" + std::to_string(number_);
            // Another server holds this number (or this one failed): leave it and try another.
            Stop();
            ::close(reservation_);
            reservation_ = -1;
        }
        return {};
    }

    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    static sockaddr_un Address(const std::string& name, bool abstractName, socklen_t& length) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstractName ? 1 : 0;
        std::memcpy(address.sun_path + offset, name.data(), name.size());
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size() +
                                        (abstractName ? 0 : 1));
        return address;
    }

    // Binds the abstract reservation socket for `number`; false when another test holds it.
    bool Reserve(int number) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        socklen_t length = 0;
        const sockaddr_un address =
            Address("tapewise-test-display-" + std::to_string(number), true, length);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
            ::close(fd);
            return false;
        }
        reservation_ = fd;
        number_ = number;
        return true;
    }

    // Starts Xvfb on number_ and waits until it reports ready and answers on both sockets.
    bool Launch(const std::string& screen) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return false;
        pid_ = ::fork();
        if (pid_ < 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return false;
        }
        if (pid_ == 0) {
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            ::dup2(ready[1], 3);  // dup2 clears close-on-exec on the copy
            const std::string display = ":" + std::to_string(number_);
            ::execl(kProgram, kProgram, display.c_str(), "-displayfd", "3", "-noreset", "-nolisten",
                    "tcp", "-screen", "0", screen.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        std::string reported;
        pollfd p{ready[0], POLLIN, 0};
        while (::poll(&p, 1, ScaledMs(120000)) == 1) {
            char c;
            if (::read(ready[0], &c, 1) != 1 || c == '\n') break;
            reported += c;
        }
        ::close(ready[0]);
        if (reported != std::to_string(number_)) return false;
        const std::string socketName = "/tmp/.X11-unix/X" + std::to_string(number_);
        return Answers(socketName, true) && Answers(socketName, false);
    }

    // True when the server at this socket accepts an X connection setup (reply byte 1).
    bool Answers(const std::string& name, bool abstractName) const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        socklen_t length = 0;
        const sockaddr_un address = Address(name, abstractName, length);
        bool answered = false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            // Little-endian, protocol 11.0, no authorisation.
            const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            if (::write(fd, setup, sizeof setup) == static_cast<ssize_t>(sizeof setup)) {
                pollfd p{fd, POLLIN, 0};
                unsigned char status = 0;
                answered = ::poll(&p, 1, ScaledMs(120000)) == 1 && ::read(fd, &status, 1) == 1 &&
                           status == 1;
            }
        }
        ::close(fd);
        return answered;
    }

    pid_t pid_ = -1;
    int reservation_ = -1;  // abstract socket that keeps number_ ours
    int number_ = -1;
};

}  // namespace tw::test
