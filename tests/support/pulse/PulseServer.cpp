/*
 * Runs a separate PulseAudio server on a socket in a temporary folder and sends it commands
 * through child processes. Start makes the folder, spawns the server and polls until it lists its
 * sources; on success this process's PULSE_SERVER points at it. Pactl and Run pass the same
 * address to the tools they start, and ModuleIndex searches what pactl prints. The destructor ends
 * the server before it removes the folder that holds its socket and log.
 */
#include "tests/support/pulse/PulseServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/wavein/PulseWaveIn.h"
#include "tests/support/Wait.h"

extern char** environ;

namespace tw::wavein::testing {
namespace {

// Tries the PATH folders in order and returns the first match that may be executed, or an empty
// string; callers need the full path because execve does no search.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Runs `argv` with `env` added to this process's environment; its output goes to `outPath`.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& outPath) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& add : env) {
            // The compared part includes the '=', so adding "HOME=/x" replaces "HOME=/root" but
            // leaves "HOMEPAGE=y" alone.
            if (entry.compare(0, add.find('=') + 1, add, 0, add.find('=') + 1) == 0)
                replaced = true;
        }
        if (!replaced) envText.push_back(entry);
    }
    for (const std::string& add : env) envText.push_back(add);
    // These arrays point into argv and envText and are built before the fork, since allocating in
    // the child of a threaded process may deadlock.
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // fork and exec rather than posix_spawn: ThreadSanitizer follows a fork, not the shared
    // memory of glibc's vfork-style spawn. The child only makes async-signal-safe calls.
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    return pid;
}

std::string ReadAll(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

}  // namespace

PulseServer::~PulseServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        const bool ended =
            test::HoldsWithin([&] { return waitpid(pid_, &status, WNOHANG) == pid_; },
                              std::chrono::milliseconds(10000));
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    serverEnv_.reset();
    if (!folder_.empty()) {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool PulseServer::Start(const std::vector<std::string>& modules, std::string* why) {
    const std::string program = FindProgram("pulseaudio");
    if (program.empty()) {
        *why = "pulseaudio is not installed (scripts/install-deps.sh installs it)";
        return false;
    }
    if (FindProgram("pactl").empty()) {
        *why = "pactl is not installed (scripts/install-deps.sh installs pulseaudio-utils)";
        return false;
    }
    // Short, so that the socket path stays far below the 108 bytes a socket address holds.
    char pattern[] = "/tmp/twpa-XXXXXX";
    if (!mkdtemp(pattern)) {
        *why = std::string("cannot make a temporary folder: ") + std::strerror(errno);
        return false;
    }
    // Set only once mkdtemp has made the folder and filled in the X's, so the destructor removes
    // nothing else.
    folder_ = pattern;
    std::filesystem::create_directories(folder_ + "/run");
    std::filesystem::create_directories(folder_ + "/home");
    std::filesystem::permissions(folder_ + "/run", std::filesystem::perms::owner_all);
    const std::string socket = folder_ + "/run/native";
    address_ = "unix:" + socket;
    // With -n the default script is not loaded, so the server has just the socket module and those
    // asked for; not daemonizing keeps pid_ the server's own, and the idle time of -1 keeps it up
    // without clients.
    std::vector<std::string> argv = {
        program,
        "-n",
        "--daemonize=no",
        "--exit-idle-time=-1",
        "--use-pid-file=no",
        "--log-target=stderr",
        "-L",
        "module-native-protocol-unix auth-anonymous=1 socket=" + socket};
    for (const std::string& m : modules) {
        argv.push_back("-L");
        argv.push_back(m);
    }
    const std::string log = folder_ + "/server.log";
    pid_ = Spawn(
        argv,
        {"HOME=" + folder_ + "/home", "XDG_RUNTIME_DIR=" + folder_ + "/run",
         "XDG_CONFIG_HOME=" + folder_ + "/home/.config", "DBUS_SESSION_BUS_ADDRESS=disabled:"},
        log);
    if (pid_ <= 0) {
        *why = "cannot start pulseaudio";
        return false;
    }
    // ListSources below takes no address, so the variable must name this server before the first
    // poll, or it could reach the user's own.
    serverEnv_ = std::make_unique<test::ScopedEnv>("PULSE_SERVER", address_);
    // Generous: a loaded machine may take long to start the server.
    const auto deadline =
        std::chrono::steady_clock::now() + test::ScaledDeadline(std::chrono::seconds(60));
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The server is already reaped, so its pid may be reused; -1 keeps the destructor from
            // signalling it.
            pid_ = -1;
            *why = "pulseaudio ended at its start: " + ReadAll(log);
            return false;
        }
        std::vector<PulseWaveInService::Source> sources;
        std::string error;
        // The socket file can exist before the server answers, so readiness also needs a listing
        // that succeeds.
        if (access(socket.c_str(), F_OK) == 0 &&
            PulseWaveInService::ListSources(&sources, &error)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *why = "pulseaudio did not answer within a minute (scaled): " + ReadAll(log);
    return false;
}

std::string PulseServer::Pactl(const std::vector<std::string>& args, bool* ok) {
    std::vector<std::string> argv = {FindProgram("pactl")};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv, ok);
}

// Blocks until the tool ends; standard output and error both land in run.out, which each call
// overwrites, so calls must not overlap.
std::string PulseServer::Run(const std::vector<std::string>& argv, bool* ok) {
    const std::string out = folder_ + "/run.out";
    const pid_t pid = Spawn(
        argv, {"PULSE_SERVER=" + address_, "HOME=" + folder_ + "/home", "TAPEWISE_TEST_INPUT="},
        out);
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    if (ok) *ok = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ReadAll(out);
}

int PulseServer::ModuleIndex(const std::string& text) {
    std::stringstream lines(Pactl({"list", "short", "modules"}));
    std::string line;
    while (std::getline(lines, line)) {
        // atoi stops at the first non-digit, so a line starting with "12" and a tab gives 12; the
        // first line containing the text wins.
        if (line.find(text) != std::string::npos) return std::atoi(line.c_str());
    }
    return -1;
}

}  // namespace tw::wavein::testing
