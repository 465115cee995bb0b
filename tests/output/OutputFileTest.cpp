// The writer against real files, read back with ffprobe: after Open, every Flush and Close the
// header describes what is on disk; a killed writer leaves a file readable up to its last
// flush; a full disk is reported and loses nothing already flushed.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "output/COutputFile.h"
#include "platform/files/FaultInjection.h"
#include "tests/output/OutputTestSupport.h"

namespace tw {
namespace {

using test::U32At;

constexpr std::uint32_t kBytesPerSecond = 176400;

class OutputFileTest : public ::testing::Test {
protected:
    void TearDown() override { files::ClearWriteFault(); }

    void OpenWav(const std::string& path) {
        writer_.SetName(path);
        writer_.SetNoHeader(false);
        writer_.SetFormat(&format_);
        ASSERT_TRUE(writer_.Open()) << writer_.TakeLastError();
    }

    // The header's sizes agree with the file's size, and ffprobe plays exactly the data.
    static void ExpectDescribesDisk(const std::string& path, std::uint64_t dataBytes,
                                    bool withInfo) {
        const auto bytes = test::ReadAll(path);
        const std::uint64_t expectedSize = 58 + dataBytes + (withInfo ? 62 : 0);
        ASSERT_EQ(bytes.size(), expectedSize);
        EXPECT_EQ(U32At(bytes, 4), expectedSize - 8);
        EXPECT_EQ(U32At(bytes, 54), dataBytes);
        EXPECT_EQ(U32At(bytes, 46), dataBytes / 4);
        if (!test::HaveFfprobe()) return;
        const test::ProbeResult probe = test::Probe(path);
        ASSERT_EQ(probe.exitCode, 0) << probe.output;
        EXPECT_EQ(probe.codecName, "pcm_s16le") << probe.output;
        if (dataBytes > 0) {
            EXPECT_EQ(probe.durationTs, static_cast<std::int64_t>(dataBytes / 4)) << probe.output;
        } else {
            EXPECT_LE(probe.durationTs, 0) << probe.output;
        }
    }

    test::TempDir dir_;
    WAVEFORMATEX_EXT format_ = test::CdFormat();
    COutputFile writer_;
};

TEST_F(OutputFileTest, HeaderFollowsTheDataAfterOpenEveryFlushAndClose) {
    const std::string path = dir_.File("take.wav");
    OpenWav(path);
    ExpectDescribesDisk(path, 0, false);

    std::uint64_t total = 0;
    for (int second = 0; second < 3; ++second) {
        const auto tone =
            test::ToneBytes(kBytesPerSecond + 1000 * second, static_cast<std::uint32_t>(total / 4));
        std::size_t written = 0;
        ASSERT_TRUE(writer_.Write(tone.data(), tone.size(), written));
        EXPECT_EQ(written, tone.size());
        total += written;
        ASSERT_TRUE(writer_.Flush());
        ExpectDescribesDisk(path, total, false);
    }
    // Writes after a flush go to the end, not behind the rewritten header.
    const auto more = test::ToneBytes(4000);
    std::size_t written = 0;
    ASSERT_TRUE(writer_.Write(more.data(), more.size(), written));
    total += written;
    ASSERT_TRUE(writer_.Close(true));
    EXPECT_FALSE(writer_.IsOpen());
    ExpectDescribesDisk(path, total, true);
    EXPECT_EQ(writer_.TakeLastError(), 0u);
}

TEST_F(OutputFileTest, OwnErrorCodesForOpenWhileOpenAndWriteWhileClosed) {
    std::size_t written = 5;
    EXPECT_FALSE(writer_.Write("x", 1, written));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(writer_.TakeLastError(), static_cast<std::uint32_t>(EBADF));
    EXPECT_EQ(writer_.TakeLastError(), 0u);  // taken means reset
    EXPECT_TRUE(writer_.Close(true));        // closing nothing succeeds

    const std::string path = dir_.File("open.wav");
    OpenWav(path);
    const auto tone = test::ToneBytes(400);
    ASSERT_TRUE(writer_.Write(tone.data(), tone.size(), written));
    writer_.SetName(dir_.File("other.wav"));
    EXPECT_FALSE(writer_.Open());
    EXPECT_EQ(writer_.TakeLastError(), COutputFile::kErrorAlreadyOpen);
    EXPECT_TRUE(writer_.IsOpen());
    EXPECT_FALSE(test::FileExists(dir_.File("other.wav")));
    ASSERT_TRUE(writer_.Write(tone.data(), tone.size(), written));  // the open file is untouched
    ASSERT_TRUE(writer_.Close(false));
    ExpectDescribesDisk(path, 800, false);
}

TEST_F(OutputFileTest, FailedCreateKeepsTheSystemReason) {
    writer_.SetName(dir_.File("no-such-dir/take.wav"));
    writer_.SetFormat(&format_);
    EXPECT_FALSE(writer_.Open());
    EXPECT_FALSE(writer_.IsOpen());
    EXPECT_EQ(writer_.TakeLastError(), static_cast<std::uint32_t>(ENOENT));
}

TEST_F(OutputFileTest, FailedInitialHeaderClosesTheFileAgain) {
    WAVEFORMATEX_EXT broken = format_;
    broken.format.nAvgBytesPerSec = 0;
    writer_.SetName(dir_.File("broken.wav"));
    writer_.SetFormat(&broken);
    EXPECT_FALSE(writer_.Open());
    EXPECT_FALSE(writer_.IsOpen());
    EXPECT_EQ(writer_.TakeLastError(), static_cast<std::uint32_t>(EINVAL));
}

TEST_F(OutputFileTest, RawOutputIsTheBareStream) {
    const std::string path = dir_.File("take.raw");
    writer_.SetName(path);
    writer_.SetNoHeader(true);
    writer_.SetFormat(&format_);
    ASSERT_TRUE(writer_.Open());
    EXPECT_EQ(test::FileSizeOf(path), 0u);
    const auto tone = test::ToneBytes(1000);
    std::size_t written = 0;
    ASSERT_TRUE(writer_.Write(tone.data(), tone.size(), written));
    ASSERT_TRUE(writer_.Flush());
    ASSERT_TRUE(writer_.Write(tone.data(), tone.size(), written));
    ASSERT_TRUE(writer_.Close(true));
    auto expected = tone;
    expected.insert(expected.end(), tone.begin(), tone.end());
    EXPECT_EQ(test::ReadAll(path), expected);
}

TEST_F(OutputFileTest, DestructorClosesWithTheInfoList) {
    const std::string path = dir_.File("left-open.wav");
    {
        COutputFile writer;
        writer.SetName(path);
        writer.SetFormat(&format_);
        ASSERT_TRUE(writer.Open());
        const auto tone = test::ToneBytes(8000);
        std::size_t written = 0;
        ASSERT_TRUE(writer.Write(tone.data(), tone.size(), written));
    }
    ExpectDescribesDisk(path, 8000, true);
}

// Deleted while open (its folder removed during a recording), the file still takes writes,
// but closing it discards everything: the flush and the close must fail, not succeed. A file
// that is still reachable under another name (moved, or with a second link) is fine.
TEST_F(OutputFileTest, FileDeletedWhileOpenFailsItsFlushAndClose) {
    const std::string path = dir_.File("doomed.wav");
    OpenWav(path);
    const auto tone = test::ToneBytes(8000);
    std::size_t written = 0;
    ASSERT_TRUE(writer_.Write(tone.data(), tone.size(), written));
    const std::string other = dir_.File("moved.wav");
    ASSERT_EQ(::rename(path.c_str(), other.c_str()), 0);
    EXPECT_TRUE(writer_.Flush()) << "a moved file is still kept";

    ASSERT_EQ(::unlink(other.c_str()), 0);
    ASSERT_TRUE(writer_.Write(tone.data(), tone.size(), written)) << "writes go on regardless";
    EXPECT_FALSE(writer_.Flush());
    EXPECT_EQ(writer_.TakeLastError(), static_cast<std::uint32_t>(ENOENT));
    EXPECT_FALSE(writer_.Close(true));
    EXPECT_EQ(writer_.TakeLastError(), static_cast<std::uint32_t>(ENOENT));
    EXPECT_FALSE(writer_.IsOpen()) << "closed all the same";
}

TEST_F(OutputFileTest, KilledWriterLeavesEverythingUpToItsLastFlush) {
    const std::string path = dir_.File("killed.wav");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        COutputFile writer;
        writer.SetName(path);
        writer.SetFormat(&format_);
        if (!writer.Open()) ::_exit(2);
        const auto tone = test::ToneBytes(kBytesPerSecond);
        std::size_t written = 0;
        for (int i = 0; i < 2; ++i) {
            if (!writer.Write(tone.data(), tone.size(), written)) ::_exit(3);
        }
        if (!writer.Flush()) ::_exit(4);
        // Written after the flush: on disk, but not yet in the header.
        if (!writer.Write(tone.data(), 1000, written)) ::_exit(5);
        const char go = 'f';
        if (::write(ready[1], &go, 1) != 1) ::_exit(6);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char got = 0;
    const ssize_t n = ::read(ready[0], &got, 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(n, 1) << "the writer process failed before its flush, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto bytes = test::ReadAll(path);
    ASSERT_EQ(bytes.size(), 58u + 2 * kBytesPerSecond + 1000);
    EXPECT_EQ(U32At(bytes, 54), 2 * kBytesPerSecond);
    EXPECT_EQ(U32At(bytes, 4), 50 + 2 * kBytesPerSecond);
    if (test::HaveFfprobe()) {
        const test::ProbeResult probe = test::Probe(path);
        ASSERT_EQ(probe.exitCode, 0) << probe.output;
        EXPECT_EQ(probe.durationTs, 2 * 44100) << probe.output;
    }
}

// Fills the disk: the write that does not fit fails with ENOSPC, the error is kept, Close
// still closes, and the file holds every flushed second with a header that describes the
// bytes on disk.
void RunFullDisk(COutputFile& writer, const WAVEFORMATEX_EXT& format, const std::string& path) {
    writer.SetName(path);
    writer.SetFormat(&format);
    ASSERT_TRUE(writer.Open());
    const auto tone = test::ToneBytes(kBytesPerSecond);
    std::uint64_t flushed = 0;
    std::size_t written = 0;
    int writes = 0;
    while (writer.Write(tone.data(), tone.size(), written)) {
        ASSERT_LT(++writes, 100) << "the disk never filled up";
        ASSERT_TRUE(writer.Flush());
        flushed += written;
    }
    EXPECT_EQ(writer.TakeLastError(), static_cast<std::uint32_t>(ENOSPC));
    EXPECT_GT(flushed, 0u);
    EXPECT_FALSE(writer.Close(true));  // no room for the INFO list
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.TakeLastError(), static_cast<std::uint32_t>(ENOSPC));

    const auto bytes = test::ReadAll(path);
    ASSERT_GE(bytes.size(), 58 + flushed);
    const std::uint64_t data = bytes.size() - 58;
    EXPECT_EQ(U32At(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(U32At(bytes, 54), data);
    // Every flushed second is there, sample for sample.
    for (std::uint64_t second = 0; second < flushed / kBytesPerSecond; ++second) {
        ASSERT_EQ(
            std::memcmp(bytes.data() + 58 + second * kBytesPerSecond, tone.data(), kBytesPerSecond),
            0)
            << "second " << second;
    }
    if (test::HaveFfprobe()) {
        const test::ProbeResult probe = test::Probe(path);
        ASSERT_EQ(probe.exitCode, 0) << probe.output;
        EXPECT_EQ(probe.durationTs, static_cast<std::int64_t>(data / 4)) << probe.output;
    }
}

TEST_F(OutputFileTest, FullTmpfsIsReportedAndKeepsWhatWasFlushed) {
    test::TmpfsMount disk(1024 * 1024);
    if (!disk.IsMounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.Error();
    RunFullDisk(writer_, format_, disk.File("full.wav"));
}

TEST_F(OutputFileTest, InjectedFullDiskIsReportedAndKeepsWhatWasFlushed) {
    // The same on any file system, with the disk filling after 3.5 seconds of audio.
    files::InjectWriteFault(ENOSPC, 58 + 3 * kBytesPerSecond + kBytesPerSecond / 2);
    RunFullDisk(writer_, format_, dir_.File("full.wav"));
}

TEST_F(OutputFileTest, FileLargerThanFourGigabytesGetsSaturatedSizes) {
    const std::string path = dir_.File("long.wav");
    OpenWav(path);
    const auto tone = test::ToneBytes(4000);
    std::size_t written = 0;
    ASSERT_TRUE(writer_.Write(tone.data(), tone.size(), written));
    // Make the file 5 GiB long without writing 5 GiB: a sparse extension.
    const std::uint64_t longSize = 5ull * 1024 * 1024 * 1024;
    if (::truncate(path.c_str(), static_cast<off_t>(longSize)) != 0) {
        GTEST_SKIP() << "the temporary file system cannot hold a sparse 5 GiB file";
    }
    ASSERT_TRUE(writer_.Flush());
    std::vector<std::uint8_t> head(58);
    FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(std::fread(head.data(), 1, head.size(), in), head.size());
    std::fclose(in);
    EXPECT_EQ(U32At(head, 4), 0xFFFFFFFFu);
    EXPECT_EQ(U32At(head, 54), 0xFFFFFFFFu);
    EXPECT_EQ(U32At(head, 46), static_cast<std::uint32_t>((longSize - 58) / 4));
    // Writing goes on at the end; the close appends no list behind data of unknown length.
    ASSERT_TRUE(writer_.Write(tone.data(), tone.size(), written));
    ASSERT_TRUE(writer_.Close(true));
    EXPECT_EQ(test::FileSizeOf(path), longSize + tone.size());
}

}  // namespace
}  // namespace tw
