// Where an installed program keeps its settings: never in a directory of installed programs,
// even when that directory is writable (as /usr/bin is for root), but in the user's
// configuration folder; a program run from anywhere else that is writable keeps them beside it.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/SettingsPath.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using namespace tw;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object, then puts the old value back.
using test::ScopedEnv;

bool Writable(const std::string& directory) { return ::access(directory.c_str(), W_OK) == 0; }

// Runs SettingsFilePath(program, config) in a child process that has dropped root for the
// "nobody" account, and returns what it computed; "writable" when /usr/bin was still writable
// there (the drop did not take), "" when the child failed.
std::string SettingsFilePathAsNobody(const std::string& program, const std::string& config) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "";
    const pid_t child = ::fork();
    if (child < 0) return "";
    if (child == 0) {
        ::close(pipeEnds[0]);
        constexpr uid_t kNobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        const std::string result =
            Writable("/usr/bin") ? std::string("writable") : SettingsFilePath(program, config);
        const bool written = ::write(pipeEnds[1], result.data(), result.size()) ==
                             static_cast<ssize_t>(result.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "";
    return result;
}

class SettingsPathInstall : public ::testing::Test {
protected:
    test::TempDir dir_;
    const std::string config_ = dir_.File("config");
    const std::string perUser_ = config_ + "/tapewise/Tapewise.ini";
};

}  // namespace

// The table: system program directories that exist here, each as the program's directory.
// Whoever runs the test, the settings go to the configuration folder.
TEST_F(SettingsPathInstall, ASystemProgramDirectoryNeverHoldsTheSettings) {
    int checked = 0;
    for (const char* directory : {"/usr/bin", "/bin", "/usr/local/bin", "/usr/sbin", "/sbin"}) {
        if (!fs::is_directory(directory)) continue;
        SCOPED_TRACE(std::string(directory) + (Writable(directory) ? " (writable)" : ""));
        EXPECT_EQ(SettingsFilePath(std::string(directory) + "/tapewise", config_), perUser_);
        ++checked;
    }
    ASSERT_GT(checked, 0) << "no system program directory found on this machine";
}

TEST_F(SettingsPathInstall, RootKeepsTheSettingsOutOfUsrBin) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: only root can write /usr/bin";
    ASSERT_TRUE(Writable("/usr/bin")) << "root could not write /usr/bin: the case shows nothing";
    EXPECT_EQ(SettingsFilePath("/usr/bin/tapewise", config_), perUser_);
    // Started by a relative path from inside /usr/bin, the same directory is recognised.
    const fs::path before = fs::current_path();
    fs::current_path("/usr/bin");
    const std::string relative = SettingsFilePath("./tapewise", config_);
    fs::current_path(before);
    EXPECT_EQ(relative, perUser_);
}

TEST_F(SettingsPathInstall, ANormalUserKeepsTheSettingsInTheConfigurationFolder) {
    if (::geteuid() != 0) {
        ASSERT_FALSE(Writable("/usr/bin"));
        EXPECT_EQ(SettingsFilePath("/usr/bin/tapewise", config_), perUser_);
        return;
    }
    // As root, the case is run by a child that has become "nobody". It cannot create the
    // folder inside this test's directory; the path is what matters.
    fs::permissions(dir_.path(), fs::perms::all);
    EXPECT_EQ(SettingsFilePathAsNobody("/usr/bin/tapewise", config_), perUser_);
}

// A stand-in install prefix: its bin directory holds installed programs, a build directory
// beside it does not.
TEST_F(SettingsPathInstall, TheInstallDirectoryCountsHoweverThePathSpellsIt) {
    const fs::path bin = dir_.path() / "prefix" / "bin";
    const fs::path build = dir_.path() / "build" / "app";
    fs::create_directories(bin);
    fs::create_directories(build);
    fs::create_directory_symlink(bin, dir_.path() / "link-to-bin");
    const std::vector<std::string> installed = {bin.string()};

    EXPECT_EQ(SettingsFilePath((bin / "tapewise").string(), config_, installed), perUser_);
    EXPECT_EQ(SettingsFilePath(dir_.File("link-to-bin/tapewise"), config_, installed), perUser_);
    EXPECT_EQ(SettingsFilePath(dir_.File("prefix/./bin/../bin/tapewise"), config_, installed),
              perUser_);

    const fs::path before = fs::current_path();
    fs::current_path(bin);
    const std::string relative = SettingsFilePath("./tapewise", config_, installed);
    fs::current_path(before);
    EXPECT_EQ(relative, perUser_);

    EXPECT_EQ(SettingsFilePath((build / "tapewise").string(), config_, installed),
              (build / "Tapewise.ini").string())
        << "a program run from its build directory keeps its settings beside it";
    EXPECT_EQ(SettingsFilePath((dir_.path() / "prefix" / "tapewise").string(), config_, installed),
              dir_.File("prefix/Tapewise.ini"))
        << "only the bin directory itself counts, not its parent";
}

TEST_F(SettingsPathInstall, TheListHoldsThisBuildsInstallDirectoryAndTheUsersLocalBin) {
    const ScopedEnv home("HOME", dir_.File("home"));
    const ScopedEnv xdg("XDG_CONFIG_HOME", config_);
    const std::vector<std::string> installed = InstalledProgramDirectories();
    const std::string installBin = InstallBinDirectory();
    ASSERT_FALSE(installBin.empty());
    EXPECT_EQ(installBin.front(), '/') << installBin;
    EXPECT_NE(std::find(installed.begin(), installed.end(), installBin), installed.end());
    EXPECT_NE(std::find(installed.begin(), installed.end(), dir_.File("home") + "/.local/bin"),
              installed.end());

    const fs::path localBin = dir_.path() / "home" / ".local" / "bin";
    fs::create_directories(localBin);
    EXPECT_EQ(SettingsFilePath((localBin / "tapewise").string()), perUser_);
    if (fs::is_directory(installBin)) {
        EXPECT_EQ(SettingsFilePath(installBin + "/tapewise"), perUser_);
    }
}
