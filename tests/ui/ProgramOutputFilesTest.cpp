// The program's output files as an unattended user meets them: each row runs the real binary
// windowless (no display at all, as cron starts it) with the counter input, and reads what is
// on disk byte by byte: a strict RIFF walk, the counter stream of the data (nothing lost,
// nothing spliced, every series joining to its own recording) and ffprobe.
//
// The program is started here with fork/exec rather than QProcess, so that arguments are the
// exact bytes given (a file name need not be UTF-8).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "output/RecordingSeries.h"
#include "platform/wavein/TestInputSpec.h"
#include "tests/output/OutputTestSupport.h"
#include "tests/support/program/ProgramRunSupport.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// One run of the program with byte-exact arguments; its standard error goes to a file.
class RawRun {
public:
    RawRun(const std::string& program, const std::vector<std::string>& arguments,
           const QProcessEnvironment& env, const std::string& dir, const std::string& errFile)
        : errFile_(errFile) {
        std::vector<std::string> args = {program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<std::string> vars;
        for (const QString& v : env.toStringList()) vars.push_back(v.toStdString());
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
            ::dup2(in, 0);
            ::dup2(err, 1);
            ::dup2(err, 2);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        pidFd_ = pid_ > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)) : -1;
    }
    ~RawRun() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            Reap();
        }
        if (pidFd_ >= 0) ::close(pidFd_);
    }
    // The exit status, or -1 when it did not end by itself within the deadline (killed then).
    int Finish(int deadlineMs = kProgramDeadlineMs) {
        if (pid_ <= 0) return -1;
        bool ended = true;
        if (pidFd_ >= 0) {
            pollfd p{pidFd_, POLLIN, 0};
            int r;
            do {
                r = ::poll(&p, 1, deadlineMs);
            } while (r < 0 && errno == EINTR);
            ended = r > 0;
        }
        if (!ended) ::kill(pid_, SIGKILL);
        const int status = Reap();
        if (!ended) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Stderr() const {
        const auto bytes = ReadAll(errFile_);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    int Reap() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        return status;
    }
    pid_t pid_ = -1;
    int pidFd_ = -1;
    bool reaped_ = false;
    std::string errFile_;
};

// Every name under a folder with its kind, inode and bytes: equal snapshots, nothing touched.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string path = entry.path().string();
        struct stat st {};
        ::lstat(path.c_str(), &st);
        std::string what = std::to_string(st.st_mode & S_IFMT) + ":" + std::to_string(st.st_ino);
        if (S_ISREG(st.st_mode)) {
            const auto bytes = ReadAll(path);
            what += ":" + std::string(bytes.begin(), bytes.end());
        }
        out[path.substr(dir.size())] = what;
    }
    return out;
}

// The audio of one recording: the data of its first part and of its numbered parts, in order.
// Each part must pass the strict walk; `problem` says what failed.
struct Recording {
    std::vector<std::uint8_t> audio;
    std::size_t parts = 0;
    std::string problem;
};
Recording ReadRecording(const std::string& first) {
    Recording r;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(first).parent_path()))
        names.push_back(e.path().filename().string());
    std::vector<std::string> files = {first};
    for (std::uint32_t n : PartNumbersAmong(first, names)) files.push_back(PartName(first, n));
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Parts are numbered 1, 2, 3 ... without gaps when nothing else was in the way.
        if (i > 0 && files[i] != PartName(first, static_cast<std::uint32_t>(i))) {
            r.problem = "the parts are not numbered 1, 2, 3 ...: " + files[i];
            return r;
        }
        const auto bytes = ReadAll(files[i]);
        const RiffWalk walk = WalkRiff(bytes);
        const RiffChunk* data = walk.Find("data");
        if (!walk.problem.empty() || data == nullptr) {
            r.problem = files[i] + ": " + (walk.problem.empty() ? "no data" : walk.problem);
            return r;
        }
        // Only the last part carries the INFO list.
        if ((walk.Find("LIST") != nullptr) != (i + 1 == files.size())) {
            r.problem = files[i] + ": the INFO list is where it does not belong: " + walk.Ids();
            return r;
        }
        r.audio.insert(r.audio.end(), bytes.begin() + static_cast<std::ptrdiff_t>(data->dataOffset),
                       bytes.begin() + static_cast<std::ptrdiff_t>(data->dataOffset + data->size));
    }
    r.parts = files.size();
    return r;
}

// Where the counter stream from 0 first breaks; audio.size() when it never does.
std::size_t CounterBreak(const std::vector<std::uint8_t>& audio) {
    std::size_t i = 0;
    while (i < audio.size() && audio[i] == wavein::CounterByte(i)) ++i;
    return i;
}

// One recording as a user relies on it: a strict walk of every part, joined parts that are
// one unbroken counter stream from its start, at least `minSeconds` of CD audio, and ffprobe
// reading it.
void ExpectWholeRecording(const std::string& first, double minSeconds) {
    SCOPED_TRACE(first);
    const Recording r = ReadRecording(first);
    ASSERT_EQ(r.problem, "");
    EXPECT_EQ(CounterBreak(r.audio), r.audio.size())
        << "the recording is spliced or has a gap at byte " << CounterBreak(r.audio) << " of "
        << r.audio.size();
    EXPECT_GE(r.audio.size(), static_cast<std::size_t>(minSeconds * 176400));
    if (HaveFfprobe()) {
        const ProbeResult probe = Probe(first);
        EXPECT_EQ(probe.exitCode, 0) << probe.output;
        EXPECT_EQ(probe.codecName, "pcm_s16le") << probe.output;
    }
}

class ProgramOutputFiles : public ProgramRunFixture {
protected:
    void SetUp() override {
        ProgramRunFixture::SetUp();
        WithoutDisplay();
        env_.insert("TAPEWISE_TEST_INPUT", "counter");
        base_ = dir_.path().toStdString();
    }
    void TearDown() override {
        // Names that are not UTF-8 are beyond QTemporaryDir's clean-up.
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }
    std::string At(const std::string& name) const { return base_ + "/" + name; }
    // A timed unattended recording of about a second and a half into `file`.
    static std::vector<std::string> TimedRun(const std::string& file) {
        return {"/AR", "/P", "1", "/AX", "/OFILE", file, "/OFFORM", "CD quality"};
    }
    int Run(const std::vector<std::string>& arguments, std::string* stderrText = nullptr) {
        RawRun run(program_.toStdString(), arguments, env_, base_, At("stderr.txt"));
        const int status = run.Finish();
        if (stderrText != nullptr) *stderrText = run.Stderr();
        return status;
    }
    std::string base_;
};

// ---- what sits at the output name --------------------------------------------------------

TEST_F(ProgramOutputFiles, AnythingButAFileAtTheNameIsRefusedNamedAndLeftAsItWas) {
    const std::string elsewhere = At("elsewhere");
    fs::create_directory(elsewhere);
    struct Row {
        const char* name;
        std::string path;
        bool (*make)(const std::string& at, const std::string& elsewhere);
        const char* said;
    };
    const Row rows[] = {
        {"folder of recordings", At("Recordings"),
         [](const std::string& at, const std::string&) {
             fs::create_directory(at);
             WriteAll(at + "/take.wav", {1, 2, 3});
             return true;
         },
         "it is a folder, not a file"},
        {"FIFO", At("pipe.wav"),
         [](const std::string& at, const std::string&) { return ::mkfifo(at.c_str(), 0666) == 0; },
         "it is a named pipe (FIFO), not a file"},
        {"link to a device", At("full.wav"),
         [](const std::string& at, const std::string&) {
             return ::symlink("/dev/full", at.c_str()) == 0;
         },
         "it is a link to a device, not a file"},
        {"dangling link", At("gone.wav"),
         [](const std::string& at, const std::string& other) {
             return ::symlink((other + "/missing.wav").c_str(), at.c_str()) == 0;
         },
         "it is a link that points to nothing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.make(row.path, elsewhere));
        const auto before = Snapshot(base_ + "/");
        std::string said;
        EXPECT_EQ(Run(TimedRun(row.path), &said), 1);
        EXPECT_NE(said.find("\"" + row.path + "\" (" + row.said + ")"), std::string::npos) << said;
        auto after = Snapshot(base_ + "/");
        after.erase("stderr.txt");
        auto expected = before;
        expected.erase("stderr.txt");
        after.erase("Tapewise.ini");
        expected.erase("Tapewise.ini");
        EXPECT_EQ(after, expected) << "something was moved, removed or written";
        EXPECT_FALSE(fs::exists(fs::symlink_status(CopyNameFor(row.path, 1))));
    }
}

TEST_F(ProgramOutputFiles, AMoveAsideThatFailsKeepsTheEarlierRecordingAndEndsWithStatusOne) {
    // 250 bytes: its copy name would be longer than a file name may be.
    const std::string name = At(std::string(246, 'r') + ".wav");
    WriteAll(name, {'e', 'a', 'r', 'l', 'i', 'e', 'r'});
    std::string said;
    EXPECT_EQ(Run(TimedRun(name), &said), 1);
    EXPECT_EQ(ReadAll(name), (std::vector<std::uint8_t>{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    EXPECT_NE(said.find(name), std::string::npos) << said;
    EXPECT_NE(said.find("File name too long"), std::string::npos) << said;
}

// ---- names are bytes ---------------------------------------------------------------------

TEST_F(ProgramOutputFiles, ANameThatIsNotUtf8IsRecordedAndStoredByteForByte) {
    const std::string folder = At("caf\xe9");  // a folder named in Latin-1
    fs::create_directory(folder);
    const std::string file = folder + "/take \xe9.wav";
    ASSERT_EQ(Run(TimedRun(file)), 0);
    ExpectWholeRecording(file, 1.0);
    const auto ini = ReadAll(At("Tapewise.ini"));
    const std::string text(ini.begin(), ini.end());
    const std::size_t at = text.find("FileName=" + file);
    ASSERT_NE(at, std::string::npos) << text;
    const char after = text[at + 9 + file.size()];
    EXPECT_TRUE(after == '\r' || after == '\n') << text;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// ---- split series ------------------------------------------------------------------------

TEST_F(ProgramOutputFiles, EachSplitSeriesJoinsToItsOwnRecording) {
    WriteSettings("[Others]\r\nSplitSizeValue=64\r\nSplitSizeUnit=1\r\n");  // 64 KB parts
    const std::string first = At("x.wav");
    ASSERT_EQ(Run(TimedRun(first)), 0);
    const std::size_t firstParts = ReadRecording(first).parts;
    ASSERT_GE(firstParts, 3u);
    ASSERT_EQ(Run(TimedRun(first)), 0);
    // The first run's series went aside as a whole; each series is one recording.
    ExpectWholeRecording(CopyNameFor(first, 1), 1.0);
    EXPECT_EQ(ReadRecording(CopyNameFor(first, 1)).parts, firstParts);
    ExpectWholeRecording(first, 1.0);
}

// ---- two runs at the same moment ----------------------------------------------------------

// Two unattended runs with one name started together, again and again (with and without an
// earlier recording under the name): each must record a whole file of its own, never the
// other's, and both must end well.
TEST_F(ProgramOutputFiles, TwoRunsStartedTogetherWithOneNameRecordTwoWholeFiles) {
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string folder = At("round" + std::to_string(round));
        fs::create_directory(folder);
        const std::string name = folder + "/same.wav";
        const bool earlier = round % 2 == 1;
        if (earlier) WriteAll(name, {'o', 'l', 'd'});
        RawRun a(program_.toStdString(), TimedRun(name), env_, base_, folder + ".a.txt");
        RawRun b(program_.toStdString(), TimedRun(name), env_, base_, folder + ".b.txt");
        EXPECT_EQ(a.Finish(), 0) << a.Stderr();
        EXPECT_EQ(b.Finish(), 0) << b.Stderr();
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        ASSERT_EQ(files.size(), earlier ? 3u : 2u) << ::testing::PrintToString(files);
        for (const std::string& file : files) {
            if (earlier && ReadAll(file) == std::vector<std::uint8_t>{'o', 'l', 'd'}) continue;
            ExpectWholeRecording(file, 1.0);
        }
        if (earlier) {
            EXPECT_EQ(ReadAll(CopyNameFor(name, 1)), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        }
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace tw::test
