/*
 * Runs the desktop shell object against the real system: starting programs detached, and handing
 * files or addresses to the desktop to open. The fixture gives each test a temporary folder and a
 * fresh shell, while the GUI application is created once for the suite. A successful start does
 * not wait for the program to end, so the tests learn what it did from files it writes into that
 * folder. Failures are checked through the error code and, for started programs, the reason text
 * as well.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/shell/DesktopShell.h"
#include "tests/support/Wait.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

class DesktopShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static because QGuiApplication keeps referring to argc and argv for as long as it
        // exists; plain locals would be gone once this function returns.
        static int argc = 1;
        static char name[] = "test_platform_shell_desktop";
        static char* argv[] = {name, nullptr};
        // A GUI application, not the Qt test application's widgets one: the desktop shell
        // sits below the widgets and links only QtGui.
        if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
    }
    // A fatal failure in SetUp keeps the test body from running, so no test builds paths from a
    // folder that was not created.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    fs::path Path(const char* name) const { return fs::path(dir_.path().toStdString()) / name; }

    // Waits for a file that a detached program writes.
    static bool WaitForFile(const fs::path& path) {
        return test::WaitUntil([&] { return fs::exists(path); }, "the file " + path.string());
    }

    QTemporaryDir dir_;
    DesktopShell shell_;
};

TEST_F(DesktopShellTest, StartRunsTheProgramDetachedWithItsArgumentsUntouched) {
    const fs::path out = Path("args.txt");
    const fs::path done = Path("done");
    const fs::path injected = Path("injected");
    // The script writes its arguments one per line, then marks that it has finished.
    const std::string script =
        "printf '%s\\n' \"$@\" > '" + out.string() + "'; touch '" + done.string() + "'";
    // Each of these would change if a command line were put together and interpreted on the way:
    // split at the space, run as a command, end the command, expand to file names, be replaced by
    // a variable, or vanish for being empty.
    const std::vector<std::string> args = {
        "two words", "$(touch " + injected.string() + ")", ";", "*", "%HOME%", ""};
    // With sh -c the word after the script becomes $0. "sh" fills that place, so the arguments
    // under test start at $1, where "$@" picks them up.
    std::vector<std::string> argv = {"-c", script, "sh"};
    argv.insert(argv.end(), args.begin(), args.end());

    const ShellResult result = shell_.Start("/bin/sh", argv);
    ASSERT_TRUE(result.ok) << result.reason;
    // The script touches this file only after printf has finished, so waiting for it, and not for
    // args.txt, keeps the read below from seeing a half-written list.
    ASSERT_TRUE(WaitForFile(done));

    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // printf ends each argument with a newline, the empty one too, so six arguments read back as
    // six lines, the last of them empty.
    EXPECT_EQ(lines, args);
    EXPECT_FALSE(fs::exists(injected));
}

TEST_F(DesktopShellTest, StartFindsProgramsInPath) {
    const fs::path marker = Path("marker");
    // A name without a slash has to be looked up in PATH. The marker shows that the program ran,
    // not just that the start was reported as good.
    const ShellResult result = shell_.Start("sh", {"-c", "touch '" + marker.string() + "'"});
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_TRUE(WaitForFile(marker));
}

TEST_F(DesktopShellTest, StartReportsAProgramThatCannotRun) {
    const fs::path plain = Path("not-executable");
    std::ofstream(plain) << "#!/bin/sh\n";
    ::chmod(plain.c_str(), 0644);
    // A missing file and a missing folder on the way to it have different codes. A file without
    // the execute bit and a folder both count as access denied, and an empty name as file not
    // found.
    const struct {
        std::string program;
        int code;
    } cases[] = {
        {"tapewise-no-such-program", kShellFileNotFound},
        {Path("missing").string(), kShellFileNotFound},
        {Path("no-folder/missing").string(), kShellPathNotFound},
        {plain.string(), kShellAccessDenied},
        {dir_.path().toStdString(), kShellAccessDenied},
        {"", kShellFileNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const ShellResult result = shell_.Start(c.program, {});
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.errorCode, c.code) << result.reason;
        EXPECT_FALSE(result.reason.empty());
    }
}

TEST_F(DesktopShellTest, OpenChecksTheFileBeforeAskingTheDesktop) {
    const fs::path existing = Path("recording.wav");
    std::ofstream(existing) << "RIFF";
    const struct {
        std::string target;
        int code;
    } cases[] = {
        {Path("missing.wav").string(), kShellFileNotFound},
        {"file://" + Path("missing.wav").string(), kShellFileNotFound},
        {Path("no-folder/missing.wav").string(), kShellPathNotFound},
        {"", kShellFileNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const ShellResult result = shell_.Open(c.target);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.errorCode, c.code) << result.reason;
    }
    // GTEST_SKIP returns from the test at this point, so the checks above have already run
    // whatever the platform is.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "the desktop may open files here; the no-association case needs offscreen";
    // The offscreen platform has no desktop services: an existing file reaches the desktop
    // and is reported as not associated.
    for (const std::string& target : {existing.string(), std::string("http://localhost/")}) {
        const ShellResult result = shell_.Open(target);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.errorCode, kShellNoAssociation) << result.reason;
    }
}

}  // namespace
}  // namespace tw
