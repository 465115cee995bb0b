// What the preparation before a recording does to whatever sits at the output name: only a
// regular file (or a link to one) is replaced or moved aside, always together with its
// numbered parts; anything else, a failed move and a recording in progress are left exactly as
// they were. Every row checks the same things: the answer, the message, and every name in the
// folder byte for byte.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "output/COutputLocation.h"
#include "output/OutputFilePreparation.h"
#include "output/RecordingSeries.h"
#include "platform/files/File.h"
#include "platform/prompt/ScriptedMessageBoxes.h"
#include "tests/output/OutputTestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::Instant;

// Every name in a folder (recursively) with what it is: the link target, the kind, the
// inode and the bytes of regular files; two snapshots are equal when nothing was touched.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string path = entry.path().string();
        struct stat st {};
        ::lstat(path.c_str(), &st);
        std::string what = std::to_string(st.st_mode & S_IFMT) + ":" + std::to_string(st.st_ino);
        if (S_ISLNK(st.st_mode)) what += "->" + fs::read_symlink(entry.path()).string();
        if (S_ISREG(st.st_mode)) {
            const auto bytes = test::ReadAll(path);
            what += ":" + std::string(bytes.begin(), bytes.end());
        }
        out[path.substr(dir.size())] = what;
    }
    return out;
}

std::string Text(const std::string& path) {
    const auto bytes = test::ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

void Put(const std::string& path, const std::string& text) {
    test::WriteAll(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The three ways a run meets an existing file: the interactive question (answered Yes), the
// unattended move aside, and overwriting without a question.
struct Rule {
    const char* name;
    bool asking, unattended, overwrite;
};
constexpr Rule kRules[] = {
    {"ask", true, false, false},
    {"unattended", true, true, false},
    {"overwrite", false, false, false},
};

class OutputPreparation : public ::testing::Test {
protected:
    void Use(const Rule& rule) {
        OutputLocationSettings s;
        s.askForOverwrite = rule.asking;
        location_.Attach(boxes_, s, OutputCommandLine{rule.unattended, rule.overwrite});
        boxes_.Clear();
    }
    int Prepare(const std::string& path) {
        location_.SetTemplate(path, Instant());
        return location_.PrepareForRecording();
    }
    std::string File(const std::string& name) const { return dir_.File(name); }

    test::TempDir dir_;
    ScriptedMessageBoxes boxes_;
    COutputLocation location_;
};

// ---- what is not a regular file is refused, and left exactly as it was ----------------------

TEST_F(OutputPreparation, AnythingButARegularFileAtTheNameIsRefusedNamedAndLeftAlone) {
    struct Case {
        const char* name;
        std::function<bool(const std::string& at)> make;  // false: this machine cannot
        const char* reason;
    };
    const std::string target = File("elsewhere");
    ASSERT_EQ(::mkdir(target.c_str(), 0777), 0);
    Put(target + "/kept.wav", "old recording");
    const Case cases[] = {
        {"folder holding recordings",
         [](const std::string& at) {
             ::mkdir(at.c_str(), 0777);
             Put(at + "/take.wav", "a recording");
             return true;
         },
         "it is a folder, not a file"},
        {"FIFO", [](const std::string& at) { return ::mkfifo(at.c_str(), 0666) == 0; },
         "it is a named pipe (FIFO), not a file"},
        {"device node",
         [](const std::string& at) {
             return ::mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;  // like /dev/full
         },
         "it is a device, not a file"},
        {"socket",
         [](const std::string& at) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             if (at.size() >= sizeof address.sun_path) return false;
             at.copy(address.sun_path, at.size());
             const bool bound =
                 ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             return bound;
         },
         "it is a socket, not a file"},
        {"link to a folder",
         [&](const std::string& at) { return ::symlink(target.c_str(), at.c_str()) == 0; },
         "it is a link to a folder, not a file"},
        {"link to a device",
         [](const std::string& at) { return ::symlink("/dev/null", at.c_str()) == 0; },
         "it is a link to a device, not a file"},
        {"dangling link",
         [&](const std::string& at) {
             return ::symlink((target + "/missing.wav").c_str(), at.c_str()) == 0;
         },
         "it is a link that points to nothing"},
    };
    int made = 0;
    for (const Case& c : cases) {
        const std::string at = File(std::string("s") + std::to_string(made) + ".wav");
        if (!c.make(at)) {
            std::cout << "skipped row '" << c.name << "': " << std::strerror(errno) << "\n";
            continue;
        }
        ++made;
        for (const Rule& rule : kRules) {
            SCOPED_TRACE(std::string(c.name) + ", " + rule.name);
            Use(rule);
            boxes_.QueueAnswer(MsgAnswer::Yes);  // would be taken by a question, none is asked
            const auto before = Snapshot(dir_.Path());
            EXPECT_EQ(Prepare(at), COutputLocation::kCannotCreate);
            EXPECT_EQ(Snapshot(dir_.Path()), before);
            ASSERT_EQ(boxes_.Count(), 1u);
            EXPECT_EQ(boxes_.Shown()[0].icon, MsgIcon::Error);
            EXPECT_EQ(boxes_.Shown()[0].text,
                      "Could not create the file \"" + at + "\" (" + c.reason + ").");
            EXPECT_FALSE(location_.TakePreparedFile().IsOpen());
        }
    }
    EXPECT_GE(made, 5) << "only the device node and the socket may be beyond this machine";
}

TEST_F(OutputPreparation, ALinkToARegularFileIsMovedAsALinkOrReplacedWithoutTouchingItsTarget) {
    const std::string target = File("target.wav");
    const std::string link = File("link.wav");
    for (const Rule& rule : kRules) {
        SCOPED_TRACE(rule.name);
        Use(rule);
        fs::remove_all(dir_.Path());
        fs::create_directory(dir_.Path());
        Put(target, "the recording the link points to");
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        boxes_.QueueAnswer(MsgAnswer::Yes);
        ASSERT_EQ(Prepare(link), COutputLocation::kReady);
        files::File made = location_.TakePreparedFile();
        ASSERT_TRUE(made.IsOpen());
        EXPECT_EQ(Text(target), "the recording the link points to");
        struct stat st {};
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "the new recording is a file of its own";
        if (rule.unattended) {
            EXPECT_EQ(fs::read_symlink(File("Copy (1) of link.wav")).string(), target);
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(File("Copy (1) of link.wav"))));
        }
    }
}

// ---- a move aside that fails keeps everything ----------------------------------------------

TEST_F(OutputPreparation, AMoveAsideThatFailsKeepsTheRecordingAndRefuses) {
    Use(kRules[1]);  // unattended: the old recording is to be moved aside
    // 250 bytes: "Copy (1) of " makes the copy name longer than a name may be.
    const std::string longName = File(std::string(246, 'n') + ".wav");
    Put(longName, "the earlier recording");
    auto before = Snapshot(dir_.Path());
    EXPECT_EQ(Prepare(longName), COutputLocation::kCannotCreate);
    EXPECT_EQ(Snapshot(dir_.Path()), before);
    ASSERT_EQ(boxes_.Count(), 1u);
    const std::string text = boxes_.Shown()[0].text;
    EXPECT_NE(text.find(longName), std::string::npos) << text;
    EXPECT_NE(text.find("File name too long"), std::string::npos) << text;

    // The first part fits under its copy name, a numbered part does not: the first part
    // comes back, and the series stays whole.
    boxes_.Clear();
    const std::string base = File(std::string(233, 'p') + ".wav");  // parts: 248, copies 260
    Put(base, "part 0");
    Put(PartName(base, 1), "part 1");
    Put(PartName(base, 2), "part 2");
    before = Snapshot(dir_.Path());
    EXPECT_EQ(Prepare(base), COutputLocation::kCannotCreate);
    EXPECT_EQ(Snapshot(dir_.Path()), before);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_NE(boxes_.Shown()[0].text.find("nothing was moved"), std::string::npos)
        << boxes_.Shown()[0].text;
}

// ---- the parts of one recording stay together -----------------------------------------------

TEST_F(OutputPreparation, AnOldRecordingMovesAsideWithAllItsPartsToOneFreeCopySeries) {
    Use(kRules[1]);
    const std::string base = File("x.wav");
    Put(base, "old 0");
    Put(PartName(base, 1), "old 1");
    Put(PartName(base, 2), "old 2");
    Put(PartName(base, 4), "old 4");  // a part number whose name was taken at the time
    // An orphan part under the first copy name: that series is not free.
    Put(File("Copy (1) of x_0000000003.wav"), "orphan");
    Put(File("x_12.wav"), "not a part");  // too few digits: not part of the series
    ASSERT_EQ(Prepare(base), COutputLocation::kReady);
    EXPECT_EQ(location_.ExpandedName(), base);
    EXPECT_EQ(Text(File("Copy (2) of x.wav")), "old 0");
    EXPECT_EQ(Text(File("Copy (2) of x_0000000001.wav")), "old 1");
    EXPECT_EQ(Text(File("Copy (2) of x_0000000002.wav")), "old 2");
    EXPECT_EQ(Text(File("Copy (2) of x_0000000004.wav")), "old 4");
    EXPECT_EQ(Text(File("Copy (1) of x_0000000003.wav")), "orphan");
    EXPECT_EQ(Text(File("x_12.wav")), "not a part");
    EXPECT_EQ(Text(base), "");
    for (std::uint32_t n = 1; n <= 4; ++n) EXPECT_FALSE(test::FileExists(PartName(base, n)));
}

TEST_F(OutputPreparation, ReplacingOrMissingTheFirstPartStillMovesTheOldPartsOutOfTheWay) {
    for (const Rule& rule : {kRules[0], kRules[2]}) {
        for (const bool firstThere : {true, false}) {
            SCOPED_TRACE(std::string(rule.name) + (firstThere ? ", first part there" : ""));
            fs::remove_all(dir_.Path());
            fs::create_directory(dir_.Path());
            Use(rule);
            const std::string base = File("x.wav");
            if (firstThere) Put(base, "old 0");
            Put(PartName(base, 1), "old 1");
            Put(PartName(base, 2), "old 2");
            boxes_.QueueAnswer(MsgAnswer::Yes);
            ASSERT_EQ(Prepare(base), COutputLocation::kReady);
            EXPECT_EQ(boxes_.Count(), rule.asking && firstThere ? 1u : 0u);
            EXPECT_EQ(Text(base), "");  // replaced (or made)
            EXPECT_FALSE(test::FileExists(PartName(base, 1)));
            EXPECT_FALSE(test::FileExists(PartName(base, 2)));
            EXPECT_EQ(Text(File("Copy (1) of x_0000000001.wav")), "old 1");
            EXPECT_EQ(Text(File("Copy (1) of x_0000000002.wav")), "old 2");
        }
    }
}

// ---- a recording in progress is never touched ----------------------------------------------

TEST_F(OutputPreparation, ARecordingInProgressKeepsItsNameAndTheNewOneTakesACopyName) {
    const std::string base = File("x.wav");
    for (const Rule& rule : kRules) {
        for (const bool lockedPart : {false, true}) {
            SCOPED_TRACE(std::string(rule.name) + (lockedPart ? ", a later part locked" : ""));
            fs::remove_all(dir_.Path());
            fs::create_directory(dir_.Path());
            Use(rule);
            Put(base, "running 0");
            Put(PartName(base, 1), "running 1");
            files::File running;
            ASSERT_EQ(running.Create(lockedPart ? PartName(base, 1) : base), 0);
            ASSERT_EQ(running.LockExclusive(), 0);
            const auto before = Snapshot(dir_.Path());
            ASSERT_EQ(Prepare(base), COutputLocation::kReady);
            EXPECT_EQ(boxes_.Count(), 0u) << "no question about a file being recorded";
            EXPECT_EQ(location_.ExpandedName(), File("Copy (1) of x.wav"));
            auto after = Snapshot(dir_.Path());
            after.erase("/Copy (1) of x.wav");
            EXPECT_EQ(after, before);
            files::File made = location_.TakePreparedFile();
            files::FileId madeId;
            ASSERT_EQ(made.Identity(madeId), 0);
            struct stat st {};
            ASSERT_EQ(::stat(File("Copy (1) of x.wav").c_str(), &st), 0);
            EXPECT_EQ(madeId.inode, static_cast<std::uint64_t>(st.st_ino));
        }
    }
}

TEST_F(OutputPreparation, AFilePreparedButNeverRecordedIsRemovedWhileItIsStillEmptyAndOurs) {
    Use(kRules[2]);
    const std::string base = File("x.wav");
    ASSERT_EQ(Prepare(base), COutputLocation::kReady);
    ASSERT_TRUE(test::FileExists(base));
    ASSERT_EQ(Prepare(File("y.wav")), COutputLocation::kReady);
    EXPECT_FALSE(test::FileExists(base));
    // Another file that took the name meanwhile stays.
    ASSERT_EQ(::unlink(File("y.wav").c_str()), 0);
    Put(File("y.wav"), "someone else's");
    ASSERT_EQ(Prepare(File("z.wav")), COutputLocation::kReady);
    EXPECT_EQ(Text(File("y.wav")), "someone else's");
}

// ---- many preparations at the same moment --------------------------------------------------

// Runs that start together in one folder with one name, as threads (each its own location,
// like separate processes: the locks belong to each open file). Every run must get a file of
// its own, under the name or a copy name, and what one run writes into its file must be what
// that name holds at the end: no file shared, none moved away from under its recording.
TEST_F(OutputPreparation, RunsStartingTogetherEachGetAFileOfTheirOwn) {
    const unsigned seed = std::random_device{}();
    std::cout << "seed " << seed << "\n";
    std::mt19937 random(seed);
    constexpr int kRounds = 200;
    constexpr int kRuns = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(dir_.Path());
        fs::create_directory(dir_.Path());
        const std::string base = File("take.wav");
        const bool oldThere = random() % 2 == 0;
        if (oldThere) Put(base, "old");
        const Rule rule = kRules[random() % 3];
        std::barrier started(kRuns), written(kRuns);
        std::vector<std::string> paths(kRuns);
        std::vector<int> results(kRuns, 99);
        std::vector<std::thread> runs;
        for (int r = 0; r < kRuns; ++r) {
            runs.emplace_back([&, r] {
                ScriptedMessageBoxes boxes;
                boxes.QueueAnswer(MsgAnswer::Yes);
                COutputLocation location;
                OutputLocationSettings s;
                s.askForOverwrite = rule.asking;
                location.Attach(boxes, s, OutputCommandLine{rule.unattended, rule.overwrite});
                location.SetTemplate(base, Instant());
                started.arrive_and_wait();
                results[r] = location.PrepareForRecording();
                files::File file = location.TakePreparedFile();
                if (results[r] == COutputLocation::kReady) {
                    paths[r] = location.ExpandedName();
                    const std::string mine = "run " + std::to_string(r);
                    std::size_t count = 0;
                    file.Write(mine.data(), mine.size(), count);
                }
                // The recordings go on together: every file stays open (and locked) until
                // all have written.
                written.arrive_and_wait();
            });
        }
        for (std::thread& t : runs) t.join();
        std::vector<std::string> sorted = paths;
        std::sort(sorted.begin(), sorted.end());
        for (int r = 0; r < kRuns; ++r) {
            ASSERT_EQ(results[r], COutputLocation::kReady) << "run " << r;
            EXPECT_EQ(Text(paths[r]), "run " + std::to_string(r)) << paths[r];
        }
        EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "a file shared";
        if (oldThere && rule.unattended) {
            EXPECT_EQ(Text(File("Copy (1) of take.wav")), "old");
        }
    }
}

}  // namespace
}  // namespace tw
