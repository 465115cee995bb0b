#pragma once
// A private X desktop for tests that need a real one: Xvfb on a display it chooses itself
// (-displayfd), optionally a window manager (openbox) and a notification area (trayer), each a
// child process ended and reaped with this object. Nothing of the user's own session is used:
// the programs get the test's environment with a private configuration folder, and the
// display number is never fixed.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace tw::test {

inline bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// A child process that is ended (and reaped) when this goes.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }
    bool Start(std::vector<std::string> args, posix_spawn_file_actions_t* actions = nullptr) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return posix_spawnp(&pid_, argv[0], actions, nullptr, argv.data(), environ) == 0;
    }
    // Started with its standard output and error going to `log` (nowhere by default).
    bool StartQuiet(std::vector<std::string> args, const std::string& log = "/dev/null") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        const bool started = Start(std::move(args), &actions);
        posix_spawn_file_actions_destroy(&actions);
        return started;
    }
    // False once the child has ended (it is reaped then, and never signalled again).
    bool Running() {
        if (pid_ <= 0) return false;
        if (waitpid(pid_, nullptr, WNOHANG) == 0) return true;
        pid_ = -1;
        return false;
    }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Starts Xvfb on a free display; the display name, or empty on failure.
inline std::string StartXvfb(Child& xvfb, const std::string& screen = "800x600x24") {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end goes first: it may itself be descriptor 3.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    // Nothing of the server keeps the test's own output open (a test runner waits for it).
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const bool started = xvfb.Start(
        {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0", screen},
        &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    char c = 0;
    // Xvfb writes the number once the display is ready; the read ends when it does (or dies).
    while (started && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

// The standard output of a command run without a shell (empty when it could not run).
inline std::string Output(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buffer[512];
    ssize_t n = 0;
    while (started && (n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
    close(fds[0]);
    if (started) waitpid(pid, nullptr, 0);
    return out;
}

// True when the display accepts a client.
inline bool DisplayAnswers(const std::string& display) {
    return Output({"xprop", "-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"})
               .find("_NET_SUPPORTING_WM_CHECK") != std::string::npos;
}

// True once a window manager announces itself on the display (the EWMH check window).
inline bool WindowManagerRunning(const std::string& display) {
    return Output({"xprop", "-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"})
               .find("window id #") != std::string::npos;
}

}  // namespace tw::test
