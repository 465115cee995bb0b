// The choice of the Qt platform before the application exists: a table of environments
// against a probe that answers from the table, the socket probe against real listening
// sockets (and a real X server when Xvfb is installed), and the start-up step as main() runs it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/SocketDisplayProbe.h"
#include "app/StartPlatform.h"
#include "tests/RequireTools.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/XvfbServer.h"

namespace tw {
namespace {

using Kind = StartPlatform::Kind;

// Answers from sets of reachable displays; counts the questions.
class TableProbe final : public DisplayProbe {
public:
    std::set<std::string> x11;
    std::set<std::string> wayland;
    bool waylandPlatform = true;
    // The counters let the table test check that a decision does not ask the same kind of server
    // twice.
    int x11Questions = 0;
    int waylandQuestions = 0;

    // Fills reason only on failure, in wording like that of the socket probe, so the table can
    // look for parts of the text.
    bool ReachX11(const std::string& display, std::string& reason) override {
        ++x11Questions;
        if (x11.count(display)) return true;
        reason = "cannot connect to X display '" + display + "' (Connection refused)";
        return false;
    }
    bool ReachWayland(const std::string& path, std::string& reason) override {
        ++waylandQuestions;
        if (wayland.count(path)) return true;
        reason = "cannot connect to Wayland display '" + path + "' (No such file or directory)";
        return false;
    }
    bool HasWaylandPlatform(std::string& reason) override {
        if (!waylandPlatform) reason = "Qt's Wayland platform is not installed";
        return waylandPlatform;
    }
};

struct DisplayCase {
    const char* name = "";
    // The environment; unset unless given.
    std::optional<std::string> display = {};
    // The empty defaults let a row name only the fields that matter to it; the rest count as not
    // set.
    std::optional<std::string> waylandDisplay = {};
    std::optional<std::string> qpaPlatform = {};
    std::optional<std::string> xdgRuntimeDir = {};
    bool autoRecord = false;
    // The decision.
    Kind kind = Kind::Display;
    std::string platform = {};
    std::string reasonPart = {};  // must appear in the reason (Offscreen and NoDisplay)
    bool waylandPlatform = true;  // Qt's Wayland platform is installed
};

// Reachable in every case: X display ":0", Wayland sockets "/run/user/1000/wayland-0" and
// "/tmp/wl-test".
const std::vector<DisplayCase>& Cases() {
    using S = std::optional<std::string>;
    const S run = "/run/user/1000";
    // Designated initializers must follow the order in which DisplayCase declares its members, so
    // a new field has to be placed in the same position in the rows as in the struct. The vector
    // is static because the function returns a reference to it.
    static const std::vector<DisplayCase> cases = {
        {.name = "XReachable", .display = ":0", .kind = Kind::Display},
        {.name = "XReachableAutoRecordStaysOnTheDisplay",
         .display = ":0",
         .autoRecord = true,
         .kind = Kind::Display},
        {.name = "XAndWaylandReachableLeavesQtsChoice",
         .display = ":0",
         .waylandDisplay = "wayland-0",
         .xdgRuntimeDir = run,
         .kind = Kind::Display},
        {.name = "NothingSetInteractive",
         .kind = Kind::NoDisplay,
         .reasonPart = "DISPLAY is not set; WAYLAND_DISPLAY is not set"},
        {.name = "NothingSetAutoRecord",
         .autoRecord = true,
         .kind = Kind::Offscreen,
         .platform = "offscreen",
         .reasonPart = "DISPLAY is not set; WAYLAND_DISPLAY is not set"},
        {.name = "EmptyVariablesCountAsUnset",
         .display = "",
         .waylandDisplay = "",
         .qpaPlatform = "",
         .xdgRuntimeDir = "",
         .autoRecord = true,
         .kind = Kind::Offscreen,
         .platform = "offscreen",
         .reasonPart = "DISPLAY is not set; WAYLAND_DISPLAY is not set"},
        {.name = "XServerGoneInteractive",
         .display = ":5",
         .kind = Kind::NoDisplay,
         .reasonPart = "cannot connect to X display ':5'"},
        {.name = "XServerGoneAutoRecord",
         .display = ":5",
         .autoRecord = true,
         .kind = Kind::Offscreen,
         .platform = "offscreen",
         .reasonPart = "cannot connect to X display ':5'"},
        {.name = "WaylandOnlyIsUsedByName",
         .waylandDisplay = "wayland-0",
         .xdgRuntimeDir = run,
         .kind = Kind::Display,
         .platform = "wayland;xcb"},
        {.name = "WaylandOnlyWithoutQtsWaylandPlatformAutoRecord",
         .waylandDisplay = "wayland-0",
         .xdgRuntimeDir = run,
         .autoRecord = true,
         .kind = Kind::Offscreen,
         .platform = "offscreen",
         .reasonPart = "Qt's Wayland platform is not installed",
         .waylandPlatform = false},
        {.name = "WaylandOnlyWithoutQtsWaylandPlatformInteractive",
         .waylandDisplay = "wayland-0",
         .xdgRuntimeDir = run,
         .kind = Kind::NoDisplay,
         .reasonPart = "DISPLAY is not set; Qt's Wayland platform is not installed",
         .waylandPlatform = false},
        {.name = "WaylandAbsoluteSocket",
         .display = ":5",
         .waylandDisplay = "/tmp/wl-test",
         .kind = Kind::Display,
         .platform = "wayland;xcb"},
        {.name = "WaylandWithoutRuntimeDir",
         .waylandDisplay = "wayland-0",
         .autoRecord = true,
         .kind = Kind::Offscreen,
         .platform = "offscreen",
         .reasonPart = "XDG_RUNTIME_DIR is not set for Wayland display 'wayland-0'"},
        {.name = "WaylandSocketGone",
         .waylandDisplay = "wayland-9",
         .xdgRuntimeDir = run,
         .kind = Kind::NoDisplay,
         .reasonPart = "/run/user/1000/wayland-9"},
        // Without WAYLAND_DISPLAY Qt would not pick Wayland by itself.
        {.name = "DefaultWaylandSocketIsNotGuessed",
         .xdgRuntimeDir = run,
         .autoRecord = true,
         .kind = Kind::Offscreen,
         .platform = "offscreen",
         .reasonPart = "WAYLAND_DISPLAY is not set"},
        {.name = "ChosenPlatformNeedsNoDisplay", .qpaPlatform = "offscreen", .kind = Kind::Display},
        {.name = "ChosenPlatformWithOptions",
         .qpaPlatform = "vnc:size=800x600",
         .kind = Kind::Display},
        {.name = "ChosenXcbReachable",
         .display = ":0",
         .qpaPlatform = "xcb",
         .kind = Kind::Display},
        {.name = "ChosenXcbNamesAreCaseBlind",
         .display = ":0",
         .qpaPlatform = "XCB",
         .kind = Kind::Display},
        {.name = "ChosenXcbGoneAutoRecordOverridesIt",
         .display = ":5",
         .waylandDisplay = "wayland-0",
         .qpaPlatform = "xcb",
         .xdgRuntimeDir = run,
         .autoRecord = true,
         .kind = Kind::Offscreen,
         .platform = "offscreen",
         .reasonPart = "QT_QPA_PLATFORM is 'xcb'; xcb: cannot connect"},
        {.name = "ChosenXcbGoneInteractive",
         .qpaPlatform = "xcb",
         .kind = Kind::NoDisplay,
         .reasonPart = "QT_QPA_PLATFORM is 'xcb'; xcb: DISPLAY is not set"},
        {.name = "ChosenListFallsBackToX",
         .display = ":0",
         .waylandDisplay = "wayland-9",
         .qpaPlatform = "wayland;xcb",
         .xdgRuntimeDir = run,
         .kind = Kind::Display},
        {.name = "ChosenWaylandUsesItsDefaultSocket",
         .qpaPlatform = "wayland",
         .xdgRuntimeDir = run,
         .kind = Kind::Display},
        {.name = "ChosenListNoneReachable",
         .display = ":5",
         .waylandDisplay = "wayland-9",
         .qpaPlatform = "wayland-egl;xcb",
         .xdgRuntimeDir = run,
         .kind = Kind::NoDisplay,
         .reasonPart = "wayland-egl: cannot connect to Wayland display"},
        {.name = "EmptyChosenListIsUnset",
         .display = ":0",
         .qpaPlatform = ";",
         .kind = Kind::Display},
    };
    return cases;
}

// GoogleTest finds this by its name and argument type and uses it to print the parameter;
// otherwise it would print the struct's raw bytes.
void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }

class StartPlatformTable : public testing::TestWithParam<DisplayCase> {};

// Runs one row through ChooseStartPlatform. An empty platform in the result means that the choice
// is left to Qt or to an existing QT_QPA_PLATFORM; a filled one is to be set.
TEST_P(StartPlatformTable, DecidesThePlatformOrTheExit) {
    const DisplayCase& c = GetParam();
    TableProbe probe;
    // The same servers are reachable for every row, so rows differ only in environment, mode and
    // plugin.
    probe.x11 = {":0"};
    probe.wayland = {"/run/user/1000/wayland-0", "/tmp/wl-test"};
    probe.waylandPlatform = c.waylandPlatform;
    DisplayEnvironment environment;
    environment.display = c.display;
    environment.waylandDisplay = c.waylandDisplay;
    environment.qpaPlatform = c.qpaPlatform;
    environment.xdgRuntimeDir = c.xdgRuntimeDir;

    const StartPlatform decision = ChooseStartPlatform(environment, c.autoRecord, probe);
    EXPECT_EQ(decision.kind, c.kind);
    EXPECT_EQ(decision.platform, c.platform);
    // Only an interactive start without a display ends the program, with status 2; Display and
    // Offscreen both go on with 0.
    EXPECT_EQ(decision.ExitStatus(), c.kind == Kind::NoDisplay ? 2 : 0);
    if (c.kind == Kind::Display) {
        EXPECT_TRUE(decision.reason.empty()) << decision.reason;
    } else {
        // Looks for a part of the reason only, so a row can leave out wording that does not matter
        // to it.
        EXPECT_NE(decision.reason.find(c.reasonPart), std::string::npos) << decision.reason;
    }
    // With the real probe each question opens a connection, which can take time when the server
    // does not answer.
    EXPECT_LE(probe.x11Questions, 1);
    EXPECT_LE(probe.waylandQuestions, 1);
}

// The row name becomes part of the test name, so it may hold only letters and digits and must be
// unique.
INSTANTIATE_TEST_SUITE_P(Environments, StartPlatformTable, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The socket probe -------------------------------------------------------------------

struct ParseCase {
    const char* display;
    bool valid;
    bool local;
    const char* host;
    int number;
};

// Covers names with and without a protocol prefix, host or screen number. "localhost:10.0" is not
// local: naming a host selects TCP even on the same machine. "tcp/:12" has no host and gets
// localhost, and the brackets of "[::1]:5" are dropped from the host.
TEST(SocketDisplayProbe, ReadsDisplayNamesAsTheXLibrariesDo) {
    const ParseCase cases[] = {
        {":0", true, true, "", 0},
        {":1.0", true, true, "", 1},
        {"unix:2", true, true, "", 2},
        {"unix/:3", true, true, "", 3},
        {"unix/unix:4.1", true, true, "", 4},
        {"localhost:10.0", true, false, "localhost", 10},
        {"tcp/localhost:11", true, false, "localhost", 11},
        {"tcp/:12", true, false, "localhost", 12},
        {"[::1]:5", true, false, "::1", 5},
        {"192.0.2.7:0", true, false, "192.0.2.7", 0},
        {"", false, false, "", 0},
        {"0", false, false, "", 0},
        {":", false, false, "", 0},
        {":x", false, false, "", 0},
        {":0.", false, false, "", 0},
        {":0.a", false, false, "", 0},
        {"host::0", false, false, "", 0},
        {"decnet/host:0", false, false, "", 0},
        {":123456", false, false, "", 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.display);
        const auto address = SocketDisplayProbe::ParseX11Display(c.display);
        // Asserted, not expected, because the fields read below exist only when the name was
        // accepted.
        ASSERT_EQ(address.has_value(), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(address->local, c.local);
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->number, c.number);
    }
}

// A listening Unix-domain or TCP socket, closed when it goes.
class Listener {
public:
    ~Listener() {
        // fd_ is -1 when nothing was opened or Close() has already run, and then there is nothing
        // to close.
        if (fd_ >= 0) ::close(fd_);
    }
    bool Unix(const std::string& name, bool abstractName) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // On Linux an abstract socket name starts with a zero byte and has no file. The address is
        // zero-filled, so copying the name one byte further on leaves that byte in place.
        const std::size_t offset = abstractName ? 1 : 0;
        // Both forms need one byte besides the name: the leading zero of an abstract name or the
        // terminator of a path.
        if (name.size() + offset + 1 > sizeof address.sun_path) return false;
        std::memcpy(address.sun_path + offset, name.data(), name.size());
        // The length is part of an abstract name, so it must not count a trailing zero, while a
        // path includes its terminator. For a name of 25 bytes both forms come to 26 beyond the
        // offset: 1 + 25 for the abstract one, 25 + 1 for the path.
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                   name.size() + (abstractName ? 0 : 1));
        // Listening is enough; no accept is needed, because the kernel completes connections into
        // the backlog of 4 by itself.
        return fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
               ::listen(fd_, 4) == 0;
    }
    // A loopback port at 6000 + n for some free display number n (or -1); `listen` false
    // leaves it bound but not listening, so connections are refused.
    int LoopbackDisplay(bool listen) {
        // Display n uses TCP port 6000 + n, so the search covers ports 6200 to 7999, well above
        // the display numbers in usual use.
        for (int n = 200; n < 2000; ++n) {
            fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(6000 + n));
            // A port already taken makes bind fail; that socket is closed below and the next
            // number is tried. On success the socket stays open in fd_ and keeps the port
            // reserved.
            if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                (!listen || ::listen(fd_, 4) == 0))
                return n;
            ::close(fd_);
            fd_ = -1;
        }
        return -1;
    }
    void Close() {
        ::close(fd_);
        // Keeps the destructor from closing the same number again, which could by then belong to
        // another file. A socket file made by Unix() stays on disk.
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

using test::ScopedEnv;

// Gives each test a private directory that takes the place of the usual X socket directory, so
// displays running on the machine cannot affect the answers.
class SocketDisplayProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tw-display-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

TEST_F(SocketDisplayProbeTest, LocalXDisplayByAbstractSocketOrSocketFile) {
    SocketDisplayProbe probe(dir_);
    std::string reason;
    EXPECT_FALSE(probe.ReachX11(":7", reason));
    // Neither the abstract name nor the file exists, so the system's reason is a missing file.
    EXPECT_EQ(reason, "cannot connect to X display ':7' (No such file or directory)");

    Listener abstractServer;
    ASSERT_TRUE(abstractServer.Unix(dir_ + "/X7", true));  // no file: the abstract name only
    EXPECT_TRUE(probe.ReachX11(":7", reason)) << reason;
    // The protocol prefix and the screen number after the dot do not change which socket is tried,
    // here X7 again.
    EXPECT_TRUE(probe.ReachX11("unix:7.0", reason)) << reason;

    Listener fileServer;
    ASSERT_TRUE(fileServer.Unix(dir_ + "/X8", false));
    EXPECT_TRUE(probe.ReachX11(":8", reason)) << reason;

    // A socket file left behind by a server that is gone.
    fileServer.Close();
    EXPECT_FALSE(probe.ReachX11(":8", reason));
    // The file still exists but nobody listens on it, so the error is a refusal and not a missing
    // file. Testing for the file alone would take this dead server for a running one.
    EXPECT_EQ(reason, "cannot connect to X display ':8' (Connection refused)");

    EXPECT_FALSE(probe.ReachX11("host::0", reason));
    // A name that cannot be parsed gets its own message without a system error, since there is
    // nothing to connect to.
    EXPECT_EQ(reason, "DISPLAY 'host::0' is not an X display name");
}

TEST_F(SocketDisplayProbeTest, RemoteXDisplayOverTcp) {
    SocketDisplayProbe probe(dir_, 5000);
    std::string reason;
    Listener server;
    const int number = server.LoopbackDisplay(true);
    ASSERT_GE(number, 0) << "no free loopback port";
    // The probe has to turn the number back into port 6000 + number and ignore the ".0" screen.
    EXPECT_TRUE(probe.ReachX11("127.0.0.1:" + std::to_string(number) + ".0", reason)) << reason;

    Listener closed;
    // Holding the port without listening makes the refusal certain; a port merely believed to be
    // free could be taken by another program in the meantime.
    const int refused = closed.LoopbackDisplay(false);
    ASSERT_GE(refused, 0);
    EXPECT_FALSE(probe.ReachX11("127.0.0.1:" + std::to_string(refused), reason));
    EXPECT_NE(reason.find("Connection refused"), std::string::npos) << reason;
}

TEST_F(SocketDisplayProbeTest, WaylandSocketFile) {
    // The decision at the end also needs Qt's Wayland plugin to be found. An empty file of the
    // right name will do, because the plugin is looked for and not loaded.
    std::filesystem::create_directories(dir_ + "/plugins/platforms");
    { std::ofstream(dir_ + "/plugins/platforms/libqwayland-generic.so"); }
    SocketDisplayProbe probe(dir_, 2000, dir_ + "/plugins");
    std::string reason;
    const std::string path = dir_ + "/wayland-1";
    EXPECT_FALSE(probe.ReachWayland(path, reason));
    EXPECT_EQ(reason,
              "cannot connect to Wayland display '" + path + "' (No such file or directory)");
    Listener compositor;
    ASSERT_TRUE(compositor.Unix(path, false));
    EXPECT_TRUE(probe.ReachWayland(path, reason)) << reason;

    // Decided through the environment as the start-up sees it.
    DisplayEnvironment environment;
    // A relative name is joined to the runtime directory, which gives the path the listener above
    // is bound to.
    environment.waylandDisplay = "wayland-1";
    environment.xdgRuntimeDir = dir_;
    const StartPlatform decision = ChooseStartPlatform(environment, false, probe);
    EXPECT_EQ(decision.kind, Kind::Display);
    // With DISPLAY not set, Wayland is named explicitly, with xcb behind it as the second choice.
    EXPECT_EQ(decision.platform, "wayland;xcb");
}

TEST_F(SocketDisplayProbeTest, QtsWaylandPlatformIsLookedForInThePluginFolders) {
    // Removes a QT_PLUGIN_PATH set on the machine, which could otherwise lead to a real plugin
    // folder.
    ScopedEnv noPath("QT_PLUGIN_PATH", nullptr);
    std::string reason;
    EXPECT_TRUE(SocketDisplayProbe(dir_, 2000, "").HasWaylandPlatform(reason))
        << "with no folder to look in, Qt is left to tell";
    // The folder "built" is never made, so the search finds nothing in it.
    SocketDisplayProbe probe(dir_, 2000, dir_ + "/built");
    EXPECT_FALSE(probe.HasWaylandPlatform(reason));
    EXPECT_EQ(reason, "Qt's Wayland platform is not installed (Debian package qt6-wayland)");

    std::filesystem::create_directories(dir_ + "/extra/platforms");
    { std::ofstream(dir_ + "/extra/platforms/libqwayland-generic.so"); }
    // The list is separated by colons, and the missing first folder must not end the search. The
    // probe was made before the variable was set, so this also shows that the variable is read at
    // the time of the question.
    ScopedEnv path("QT_PLUGIN_PATH", (dir_ + "/none:" + dir_ + "/extra").c_str());
    EXPECT_TRUE(probe.HasWaylandPlatform(reason));
}

// A real X server.
TEST(SocketDisplayProbeXvfb, ARunningXServerIsReachedAndAStoppedOneIsNot) {
    if (!test::XvfbServer::Installed()) TW_SKIP_WITHOUT_TOOL("Xvfb is not installed");
    test::XvfbServer server;
    const std::string display = server.Start();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";

    // Made without arguments, so it looks in its standard places, where a real server listens.
    SocketDisplayProbe probe;
    std::string reason;
    EXPECT_TRUE(probe.ReachX11(display, reason)) << reason;
    DisplayEnvironment environment;
    environment.display = display;
    EXPECT_EQ(ChooseStartPlatform(environment, false, probe).kind, Kind::Display);

    server.Stop();
    EXPECT_FALSE(probe.ReachX11(display, reason));
    // The same dead display with automatic recording gives Offscreen instead of ending the
    // program.
    EXPECT_EQ(ChooseStartPlatform(environment, true, probe).kind, Kind::Offscreen);
}

// ---- The start-up step ------------------------------------------------------------------

class PrepareStartPlatformTest : public ::testing::Test {
protected:
    StartPlatform Prepare(std::vector<const char*> arguments) {
        // Puts the program name in front, as in a real argument list. The vector is taken by
        // value, so the caller's list stays as it was.
        arguments.insert(arguments.begin(), "tapewise");
        return PrepareStartPlatform(static_cast<int>(arguments.size()), arguments.data(), err_,
                                    probe_, out_);
    }
    // Reads the variable back from the process environment, because setting it is how the start-up
    // step passes its choice to Qt.
    static std::string Platform() {
        const char* value = std::getenv("QT_QPA_PLATFORM");
        return value ? value : "<unset>";
    }

    // These three hide the variables of the session that runs the tests and put them back when the
    // fixture goes. Each test thus starts as if without a desktop.
    ScopedEnv display_{"DISPLAY", nullptr};
    ScopedEnv wayland_{"WAYLAND_DISPLAY", nullptr};
    ScopedEnv platform_{"QT_QPA_PLATFORM", nullptr};
    // Its sets start empty, so no display can be reached unless a test adds one.
    TableProbe probe_;
    std::ostringstream err_;
    std::ostringstream out_;
};

TEST_F(PrepareStartPlatformTest, AutoRecordWithoutDisplayRunsOffscreen) {
    const StartPlatform decision =
        Prepare({"/AR", "/P", "3600", "/AX", "/OFILE", "/tmp/news *d.mp3"});
    EXPECT_EQ(decision.kind, Kind::Offscreen);
    // The platform must be in the environment before the QApplication is made, since Qt reads it
    // there.
    EXPECT_EQ(Platform(), "offscreen");
    EXPECT_EQ(err_.str(),
              "Tapewise: no display (DISPLAY is not set; WAYLAND_DISPLAY is not set); "
              "recording without a window.\n");
}

TEST_F(PrepareStartPlatformTest, InteractiveStartWithoutDisplayEndsWithStatusTwo) {
    const StartPlatform decision = Prepare({"/SM"});
    EXPECT_EQ(decision.kind, Kind::NoDisplay);
    EXPECT_EQ(decision.ExitStatus(), 2);
    // Nothing is set for Qt, because the program is to end before it makes a window.
    EXPECT_EQ(Platform(), "<unset>");
    EXPECT_EQ(err_.str(),
              "Tapewise: no display (DISPLAY is not set; WAYLAND_DISPLAY is not set). Start "
              "Tapewise in a desktop session, or add /AR to record without a window.\n");
}

TEST_F(PrepareStartPlatformTest, RefusedCommandLineWithAutoRecordShowsTheUsageAndEnds) {
    // /P without its period refuses the whole line, /AR included: nobody could answer the
    // usage window, and recording with dropped options would record the wrong thing.
    const StartPlatform decision = Prepare({"/AR", "/P"});
    // Without the refused line, /AR would have given Offscreen here.
    EXPECT_EQ(decision.kind, Kind::NoDisplay);
    const std::string text = err_.str();
    EXPECT_EQ(text.rfind("Tapewise - 1 incorrect parameter found.: Usage: Tapewise [/AR]", 0), 0u)
        << text;
    EXPECT_NE(text.find("Tapewise: no display ("), std::string::npos);
    // /AR was given: the advice to add it would be wrong.
    EXPECT_EQ(text.find("add /AR"), std::string::npos) << text;
    EXPECT_NE(text.find("The command line was not accepted (see above), so nothing was "
                        "recorded."),
              std::string::npos)
        << text;
    EXPECT_EQ(out_.str(), "");
}

// Asking for help is no error: the usage goes to standard output, nothing goes to the error
// stream, and the last line shows that help wins over /AR.
TEST_F(PrepareStartPlatformTest, HelpWithoutDisplayPrintsTheUsageToStandardOutputAndEndsWell) {
    for (std::vector<const char*> line :
         {std::vector<const char*>{"/?"}, {"-h"}, {"--help"}, {"/AR", "--help"}}) {
        SCOPED_TRACE(line.back());
        // One fixture serves all the lines, so the output of the previous one is removed first.
        err_.str("");
        out_.str("");
        const StartPlatform decision = Prepare(line);
        EXPECT_EQ(decision.kind, Kind::NoDisplay);
        // The kind is NoDisplay as for a failed start, yet the status is 0. The kind alone
        // therefore does not give the exit status, and a caller has to use ExitStatus().
        EXPECT_EQ(decision.ExitStatus(), 0);
        EXPECT_EQ(err_.str(), "");
        const std::string text = out_.str();
        EXPECT_EQ(text.rfind("Usage: Tapewise [/AR]", 0), 0u) << text;
        // The usage text may come with \r\n line ends; the carriage returns have to be removed for
        // a terminal.
        EXPECT_EQ(text.find('\r'), std::string::npos);
        EXPECT_EQ(text.find("incorrect"), std::string::npos) << text;
    }
}

TEST_F(PrepareStartPlatformTest, WithADisplayNothingChangesAndNothingIsSaid) {
    // Overrides the fixture's unset DISPLAY for this test; it is destroyed before the fixture, so
    // the two are undone in the right order.
    ScopedEnv display("DISPLAY", ":0");
    probe_.x11 = {":0"};
    EXPECT_EQ(Prepare({"/AR"}).kind, Kind::Display);
    EXPECT_EQ(Prepare({"/P"}).kind, Kind::Display);  // the window shows the usage itself
    // Qt keeps its own choice of platform when a display can be reached.
    EXPECT_EQ(Platform(), "<unset>");
    EXPECT_EQ(err_.str(), "");
}

}  // namespace
}  // namespace tw
