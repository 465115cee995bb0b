// The start-up of a run without a display, end to end: a helper program does what main()
// does (platform choice, then the QApplication) in an environment made by the test.
#include <errno.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/RequireTools.h"
#include "tests/support/Wait.h"
#include "tests/support/XvfbServer.h"

namespace tw {
namespace {

// Runs the start-up helper as a child process and checks which platform it settles on, what it
// prints and how it exits. Each test passes arguments and a small environment to RunHelper, which
// spawns the program, drains its two output pipes until both end or time runs out, reaps it and
// returns the result. The helper's exit status carries meaning: 0 for a run that went through, 2
// when no display stops an interactive start, 3 when its offscreen question is not answered Yes.
struct HelperRun {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs the helper with exactly `environment` (plus PATH and HOME) and `arguments`.
HelperRun RunHelper(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment) {
    const std::string program = TAPEWISE_BINARY_DIR "/tests/app/unattended_start_helper";
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envStore = environment;
    // Nothing else is inherited, so a DISPLAY in the tester's own session can't reach the helper;
    // a variable that is unset here stays unset there.
    for (const char* name : {"PATH", "HOME"})
        if (const char* value = std::getenv(name))
            envStore.push_back(std::string(name) + "=" + value);
    std::vector<char*> argv, envp;
    // These pointers lead into the stored strings, so both stores must be complete by now and stay
    // untouched until the spawn.
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2], err[2];
    HelperRun run;
    if (::pipe(out) != 0 || ::pipe(err) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // The parent's write ends must be closed after the spawn, or the reads below would never see
    // end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned == 0) {
        // Both pipes are polled together: draining one first could leave the child blocked on the
        // other once that is full.
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        std::string* texts[2] = {&run.out, &run.err};
        int open = 2;
        // One deadline covers the whole run, so each poll gets only the time left, also after an
        // interrupted one.
        QDeadlineTimer deadline(test::ScaledDeadline(std::chrono::milliseconds(60000)).count());
        while (open > 0 && !deadline.hasExpired()) {
            const int ready = ::poll(fds, 2, static_cast<int>(deadline.remainingTime()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0) continue;
                char buffer[4096];
                const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    texts[i]->append(buffer, static_cast<std::size_t>(got));
                } else {
                    // poll skips a negative descriptor; without this the hang-up of a finished
                    // pipe would wake the loop again and again.
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        // A stream still open here means a timeout or a failed poll; the kill keeps waitpid from
        // blocking, and status stays -1.
        if (open > 0) ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    }
    ::close(out[0]);
    ::close(err[0]);
    return run;
}

TEST(UnattendedStart, WithoutADisplayAutoRecordRunsOnTheOffscreenPlatform) {
    const HelperRun run = RunHelper({"/AR", "/P", "10"}, {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "offscreen\n");
    // Qt may add its own warnings (no XDG_RUNTIME_DIR, as under cron) between the two.
    const std::size_t notice = run.err.find(
        "Tapewise: no display (DISPLAY is not set; WAYLAND_DISPLAY is not set); recording "
        "without a window.\n");
    const std::size_t question = run.err.find("Tapewise: Overwrite? [answered Yes]\n");
    EXPECT_EQ(notice, 0u) << run.err;
    EXPECT_NE(question, std::string::npos) << run.err;
    // A missing question is npos, the largest value, and would pass this comparison; the check
    // before it catches that.
    EXPECT_GT(question, notice) << run.err;
}

TEST(UnattendedStart, AnUnreachableChosenPlatformIsReplacedInsteadOfEndingTheProcess) {
    // Qt alone would end the process inside QApplication's constructor here.
    const HelperRun run = RunHelper({"/AR"}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=:65000"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "offscreen\n");
    EXPECT_NE(run.err.find("QT_QPA_PLATFORM is 'xcb'; xcb: cannot connect to X display ':65000'"),
              std::string::npos)
        << run.err;
}

TEST(UnattendedStart, WithoutADisplayAnInteractiveStartEndsWithStatusTwo) {
    const HelperRun run = RunHelper({"/SM"}, {"DISPLAY=:65000"});
    EXPECT_EQ(run.status, 2);
    // The helper prints the platform name only after constructing QApplication, so empty output
    // shows it returned earlier.
    EXPECT_EQ(run.out, "") << "the application was made";
    EXPECT_NE(run.err.find("Tapewise: no display (cannot connect to X display ':65000'"),
              std::string::npos)
        << run.err;
}

TEST(UnattendedStart, WithAnXServerTheRunUsesIt) {
    if (!test::XvfbServer::Installed()) TW_SKIP_WITHOUT_TOOL("Xvfb is not installed");
    // Lives until the test ends, so the server outlasts the helper, which RunHelper has already
    // reaped.
    test::XvfbServer server;
    const std::string display = server.Start();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    const HelperRun run = RunHelper({"/AR"}, {"DISPLAY=" + display});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "xcb\n");
    EXPECT_EQ(run.err.find("no display"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tw
