// The conversion thread's side of the output: start, split into numbered parts, the flush
// countdown, the final close and the removal of an empty recording.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include "output/CRecordingOutput.h"
#include "output/OutputFilePreparation.h"
#include "platform/files/Paths.h"
#include "tests/output/OutputTestSupport.h"

namespace tw {
namespace {

using test::U32At;

struct RecordedEvents : OutputEvents {
    struct Error {
        FileOperation operation;
        std::string fileName;
        std::uint32_t code;
    };
    void OnFileError(FileOperation operation, const std::string& fileName,
                     std::uint32_t code) override {
        errors.push_back({operation, fileName, code});
    }
    void OnSplit(bool opened) override { splits.push_back(opened); }
    std::vector<Error> errors;
    std::vector<bool> splits;
};

TEST(PartName, NumbersGoBeforeTheExtensionOfTheLastComponent) {
    struct Case {
        const char* base;
        std::uint32_t number;
        const char* expected;
    };
    const Case cases[] = {
        {"/rec/take.wav", 1, "/rec/take_0000000001.wav"},
        {"/rec/take.wav", 2, "/rec/take_0000000002.wav"},
        {"/rec/take.wav", 4294967295u, "/rec/take_4294967295.wav"},
        {"/rec/out 2010-02-22 22-31-19.wav", 12, "/rec/out 2010-02-22 22-31-19_0000000012.wav"},
        {"/rec/a.b.mp3", 1, "/rec/a.b_0000000001.mp3"},
        {"/rec/take", 1, "/rec/take_0000000001"},                // no extension: appended
        {"/my.records/take", 3, "/my.records/take_0000000003"},  // a dot in a directory
        {"take.raw", 7, "take_0000000007.raw"},
    };
    for (const Case& c : cases) EXPECT_EQ(PartName(c.base, c.number), c.expected) << c.base;
}

TEST(SplitSize, ValueTimesUnitSteps) {
    struct Case {
        std::int32_t value, unit;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {0, 2, 0},          {100, 0, 100},      {3, 1, 3072},        {650, 2, 650ull * 1024 * 1024},
        {4, 3, 4ull << 30}, {2, 4, 2ull << 40}, {-1, 0, UINT64_MAX},  // sign-extended as stored
    };
    for (const Case& c : cases) EXPECT_EQ(SplitSizeBytes(c.value, c.unit), c.bytes) << c.value;
}

class RecordingOutputTest : public ::testing::Test {
protected:
    bool Start(const std::string& name, OutputSettings settings) {
        output_.SetFileName(dir_.File(name));
        return output_.Start(settings, &format_);
    }
    void WriteBytes(std::size_t count) {
        const auto tone = test::ToneBytes(count);
        ASSERT_TRUE(output_.WriteResult(tone.data(), tone.size()));
    }
    // Header fields of a finished WAV part.
    static std::uint32_t DataSizeOf(const std::string& path) {
        return U32At(test::ReadAll(path), 54);
    }

    test::TempDir dir_;
    WAVEFORMATEX_EXT format_ = test::CdFormat();
    RecordedEvents events_;
    CRecordingOutput output_{events_};
};

TEST_F(RecordingOutputTest, SplitsIntoNumberedPartsSkippingExistingNames) {
    test::WriteAll(dir_.File("take_0000000001.wav"), {1, 2, 3});  // someone else's file
    ASSERT_TRUE(Start("take.wav", {1000, 0, 0}));
    WriteBytes(600);
    WriteBytes(600);  // part 1 full: 1200 >= 1000
    EXPECT_EQ(output_.FileName(), dir_.File("take_0000000002.wav"));
    EXPECT_EQ(output_.PartNumber(), 2u);
    EXPECT_EQ(output_.PartBytes(), 0u);
    WriteBytes(1000);  // part 2 full at once
    EXPECT_EQ(output_.FileName(), dir_.File("take_0000000003.wav"));
    WriteBytes(10);
    ASSERT_TRUE(output_.Finish(true));
    EXPECT_EQ(output_.TotalBytes(), 2210u);
    EXPECT_EQ(events_.splits, (std::vector<bool>{true, true}));
    EXPECT_TRUE(events_.errors.empty());

    EXPECT_EQ(test::ReadAll(dir_.File("take_0000000001.wav")),
              (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(test::FileSizeOf(dir_.File("take.wav")), 58u + 1200u);  // no INFO list
    EXPECT_EQ(DataSizeOf(dir_.File("take.wav")), 1200u);
    EXPECT_EQ(test::FileSizeOf(dir_.File("take_0000000002.wav")), 58u + 1000u);
    EXPECT_EQ(test::FileSizeOf(dir_.File("take_0000000003.wav")), 58u + 10u + 62u);  // last: INFO
    EXPECT_EQ(DataSizeOf(dir_.File("take_0000000003.wav")), 10u);
}

TEST_F(RecordingOutputTest, SplitSizeBelowOneResultStartsAPartPerWrite) {
    ASSERT_TRUE(Start("small.wav", {100, 0, 0}));
    for (int i = 0; i < 3; ++i) WriteBytes(400);
    // The last split leaves an empty part behind that stays: the recording has data.
    ASSERT_TRUE(output_.Finish(true));
    EXPECT_EQ(events_.splits.size(), 3u);
    EXPECT_EQ(DataSizeOf(dir_.File("small.wav")), 400u);
    EXPECT_EQ(DataSizeOf(dir_.File("small_0000000001.wav")), 400u);
    EXPECT_EQ(DataSizeOf(dir_.File("small_0000000002.wav")), 400u);
    EXPECT_TRUE(test::FileExists(dir_.File("small_0000000003.wav")));
    EXPECT_EQ(DataSizeOf(dir_.File("small_0000000003.wav")), 0u);
}

TEST_F(RecordingOutputTest, NameWithoutExtensionGetsTheSuffixAppended) {
    ASSERT_TRUE(Start("take", {100, 1, 0}));
    WriteBytes(100);
    ASSERT_TRUE(output_.Finish(true));
    EXPECT_EQ(test::FileSizeOf(dir_.File("take")), 100u);  // RAW: no header
    EXPECT_TRUE(test::FileExists(dir_.File("take_0000000001")));
}

TEST_F(RecordingOutputTest, EmptyRecordingLeavesNoFile) {
    ASSERT_TRUE(Start("empty.wav", {0, 0, 0}));
    ASSERT_TRUE(output_.WriteResult(nullptr, 0));  // empty conversion results are fine
    EXPECT_TRUE(output_.PassDone());
    ASSERT_TRUE(output_.Finish(true));
    EXPECT_FALSE(test::FileExists(dir_.File("empty.wav")));
    EXPECT_TRUE(events_.errors.empty());
}

TEST_F(RecordingOutputTest, FailedConversionKeepsEvenAnEmptyFile) {
    ASSERT_TRUE(Start("kept.wav", {0, 0, 0}));
    ASSERT_TRUE(output_.Finish(false));
    EXPECT_TRUE(test::FileExists(dir_.File("kept.wav")));
}

TEST_F(RecordingOutputTest, FlushCountdownBringsTheHeaderUpToDate) {
    ASSERT_TRUE(Start("flushed.wav", {0, 0, 3}));
    const std::string path = dir_.File("flushed.wav");
    std::vector<std::uint32_t> headerAfterPass;
    for (int pass = 1; pass <= 7; ++pass) {
        WriteBytes(4000);
        ASSERT_TRUE(output_.PassDone());
        headerAfterPass.push_back(DataSizeOf(path));
    }
    // Flushed after passes 3 and 6 only.
    EXPECT_EQ(headerAfterPass,
              (std::vector<std::uint32_t>{0, 0, 12000, 12000, 12000, 24000, 24000}));
    ASSERT_TRUE(output_.Finish(true));
    EXPECT_EQ(DataSizeOf(path), 28000u);
}

// A crash between a pass's write and its flush leaves the header behind by that write: an
// encoder's pass may hand out more than its second of bytes (39 MP3 frames of 418 bytes at
// 16,000 bytes/s), so such a result is cut and the header brought up to date in between.
TEST_F(RecordingOutputTest, TheHeaderNeverLagsMoreThanThePeriodsBytes) {
    struct Case {
        const char* name;
        std::uint32_t avgBytesPerSec;
        std::uint16_t blockAlign;
        std::int32_t closePeriod;
        std::size_t resultBytes;  // every pass
        // the header's data size after each pass's write and after its PassDone
        std::vector<std::uint32_t> afterWrite, afterPass;
    };
    const Case cases[] = {
        // one second too many bytes: cut at 16,000, the rest 300, then 600, ...
        {"mp3", 16000, 1, 1, 16300, {16000, 32300, 48600}, {16300, 32600, 48900}},
        // the cut ends on a whole block: 4,000 bytes/s in blocks of 1,024 -> 3,072
        {"blocks", 4000, 1024, 1, 5000, {3072, 8072, 13072}, {5000, 10000, 15000}},
        // a longer period: the third pass would leave 48,900 > 48,000 bytes undescribed
        {"period3", 16000, 1, 3, 16300, {0, 0, 48000}, {0, 0, 48900}},
        // results of exactly a second are not cut: no flush before the pass's own
        {"pcm", 176400, 4, 1, 176400, {0, 176400, 352800}, {176400, 352800, 529200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        format_.format.nAvgBytesPerSec = c.avgBytesPerSec;
        format_.format.nBlockAlign = c.blockAlign;
        const std::string path = dir_.File(std::string(c.name) + ".wav");
        ASSERT_TRUE(Start(std::string(c.name) + ".wav", {0, 0, c.closePeriod}));
        std::vector<std::uint32_t> afterWrite, afterPass;
        std::vector<std::uint8_t> all;
        for (std::size_t pass = 0; pass < c.afterWrite.size(); ++pass) {
            const auto tone = test::ToneBytes(c.resultBytes,
                                              static_cast<std::uint32_t>(pass * c.resultBytes / 4));
            all.insert(all.end(), tone.begin(), tone.end());
            ASSERT_TRUE(output_.WriteResult(tone.data(), tone.size()));
            afterWrite.push_back(DataSizeOf(path));
            const std::uint64_t onDisk = test::FileSizeOf(path) - 58;
            EXPECT_LE(onDisk - afterWrite.back(),
                      static_cast<std::uint64_t>(c.avgBytesPerSec) * c.closePeriod);
            ASSERT_TRUE(output_.PassDone());
            afterPass.push_back(DataSizeOf(path));
        }
        EXPECT_EQ(afterWrite, c.afterWrite);
        EXPECT_EQ(afterPass, c.afterPass);
        ASSERT_TRUE(output_.Finish(true));
        // every byte once, in order
        const std::vector<std::uint8_t> file = test::ReadAll(path);
        ASSERT_GE(file.size(), 58 + all.size());
        EXPECT_TRUE(std::equal(all.begin(), all.end(), file.begin() + 58));
        EXPECT_EQ(DataSizeOf(path), all.size());
        EXPECT_TRUE(events_.errors.empty());
    }
}

// After a split the next part starts with its own header: nothing of the old part counts.
TEST_F(RecordingOutputTest, TheLagStartsAfreshInTheNextPart) {
    format_.format.nAvgBytesPerSec = 16000;
    format_.format.nBlockAlign = 1;
    ASSERT_TRUE(Start("part.wav", {20000, 0, 1}));
    WriteBytes(15000);  // part 1: 15,000 undescribed
    WriteBytes(6000);   // cut at 1,000 (16,000 in all), then split at 21,000 >= 20,000
    EXPECT_EQ(DataSizeOf(dir_.File("part.wav")), 21000u);  // closed
    WriteBytes(16000);                                     // part 2: exactly its second, not cut
    EXPECT_EQ(DataSizeOf(dir_.File("part_0000000001.wav")), 0u);
    ASSERT_TRUE(output_.Finish(true));
    EXPECT_EQ(DataSizeOf(dir_.File("part_0000000001.wav")), 16000u);
    EXPECT_TRUE(events_.errors.empty());
}

TEST_F(RecordingOutputTest, NoFlushWhenThePeriodIsZeroOrLess) {
    for (std::int32_t period : {0, -5}) {
        const std::string name = "never" + std::to_string(period) + ".wav";
        ASSERT_TRUE(Start(name, {0, 0, period}));
        for (int pass = 0; pass < 5; ++pass) {
            WriteBytes(100);
            ASSERT_TRUE(output_.PassDone());
        }
        EXPECT_EQ(DataSizeOf(dir_.File(name)), 0u);
        ASSERT_TRUE(output_.Finish(true));
    }
}

TEST_F(RecordingOutputTest, FailedStartIsReportedAsOpen) {
    output_.SetFileName(dir_.File("missing/take.wav"));
    EXPECT_FALSE(output_.Start({0, 0, 0}, &format_));
    ASSERT_EQ(events_.errors.size(), 1u);
    EXPECT_EQ(events_.errors[0].operation, FileOperation::Open);
    EXPECT_EQ(events_.errors[0].code, static_cast<std::uint32_t>(ENOENT));
    EXPECT_EQ(events_.errors[0].fileName, dir_.File("missing/take.wav"));
}

TEST_F(RecordingOutputTest, FailedSplitLeavesNoFileAndLaterWritesFailWithBadHandle) {
    // The recording's directory disappears while the first part is open: the next part cannot
    // be created.
    const std::string sub = dir_.File("sub");
    ASSERT_EQ(::mkdir(sub.c_str(), 0777), 0);
    output_.SetFileName(sub + "/take.wav");
    ASSERT_TRUE(output_.Start({100, 0, 1}, &format_));
    ASSERT_EQ(::unlink((sub + "/take.wav").c_str()), 0);
    ASSERT_EQ(::rmdir(sub.c_str()), 0);

    const auto tone = test::ToneBytes(200);
    EXPECT_TRUE(output_.WriteResult(tone.data(), tone.size()));  // written, then the split fails
    EXPECT_EQ(events_.splits, (std::vector<bool>{false}));
    // Closing the deleted first part loses it, which is a failed close; then the next part
    // cannot be created.
    ASSERT_EQ(events_.errors.size(), 2u);
    EXPECT_EQ(events_.errors[0].operation, FileOperation::Close);
    EXPECT_EQ(events_.errors[0].code, static_cast<std::uint32_t>(ENOENT));
    EXPECT_EQ(events_.errors[1].operation, FileOperation::Open);
    EXPECT_EQ(events_.errors[1].code, static_cast<std::uint32_t>(ENOENT));
    EXPECT_FALSE(output_.IsOpen());
    EXPECT_TRUE(output_.PassDone());  // nothing to flush

    EXPECT_FALSE(output_.WriteResult(tone.data(), tone.size()));
    ASSERT_EQ(events_.errors.size(), 3u);
    EXPECT_EQ(events_.errors[2].operation, FileOperation::Write);
    EXPECT_EQ(events_.errors[2].code, static_cast<std::uint32_t>(EBADF));
    EXPECT_TRUE(output_.Finish(true));
}

TEST_F(RecordingOutputTest, TheRecordingGoesIntoTheFileMadeForItWhateverHappenedToTheName) {
    const std::string path = dir_.File("take.wav");
    files::File prepared;
    ASSERT_EQ(prepared.CreateExclusive(path), 0);
    ASSERT_EQ(prepared.LockExclusive(), 0);
    output_.SetFileName(path);
    output_.SetPreparedFile(std::move(prepared));
    // Between the preparation and the start the name was given to another file.
    ASSERT_EQ(::rename(path.c_str(), dir_.File("moved.wav").c_str()), 0);
    test::WriteAll(path, {9, 9, 9});
    ASSERT_TRUE(output_.Start({0, 0, 0}, &format_));
    WriteBytes(400);
    ASSERT_TRUE(output_.Finish(true));
    EXPECT_EQ(test::ReadAll(path), (std::vector<std::uint8_t>{9, 9, 9}));
    const auto recorded = test::ReadAll(dir_.File("moved.wav"));
    ASSERT_EQ(recorded.size(), 58u + 400u + 62u);
    EXPECT_EQ(U32At(recorded, 54), 400u);

    // An empty recording removes its own file only, never one that took the name.
    ASSERT_EQ(prepared.CreateExclusive(dir_.File("empty.wav")), 0);
    output_.SetFileName(dir_.File("empty.wav"));
    output_.SetPreparedFile(std::move(prepared));
    ASSERT_TRUE(output_.Start({0, 0, 0}, &format_));
    ASSERT_EQ(::rename(dir_.File("empty.wav").c_str(), dir_.File("aside.wav").c_str()), 0);
    test::WriteAll(dir_.File("empty.wav"), {5});
    ASSERT_TRUE(output_.Finish(true));
    EXPECT_EQ(test::ReadAll(dir_.File("empty.wav")), (std::vector<std::uint8_t>{5}));
}

TEST_F(RecordingOutputTest, TheWholeSeriesShowsAsInProgressUntilTheLastPartIsClosed) {
    const std::string path = dir_.File("series.wav");
    ASSERT_TRUE(Start("series.wav", {500, 0, 0}));
    EXPECT_TRUE(RecordingInProgress(path));
    WriteBytes(600);  // into part 1: the first part is closed, its lock is kept
    ASSERT_EQ(output_.PartNumber(), 1u);
    EXPECT_TRUE(files::IsLockedByOther(path));
    EXPECT_TRUE(files::IsLockedByOther(PartName(path, 1)));
    ASSERT_TRUE(output_.Finish(true));
    EXPECT_FALSE(RecordingInProgress(path));
}

TEST_F(RecordingOutputTest, MainWindowReadsNameAndSizeWhileTheRecordingSplits) {
    ASSERT_TRUE(Start("busy.wav", {500, 0, 2}));
    std::atomic<bool> done{false};
    std::thread reader([&] {
        std::uint64_t lastTotal = 0;
        while (!done.load()) {
            const std::string name = output_.FileName();
            const std::uint64_t total = output_.TotalBytes();
            EXPECT_FALSE(name.empty());
            EXPECT_GE(total, lastTotal);
            lastTotal = total;
            (void)output_.IsOpen();
        }
    });
    for (int i = 0; i < 50; ++i) {
        WriteBytes(200);
        output_.PassDone();
    }
    done = true;
    reader.join();
    ASSERT_TRUE(output_.Finish(true));
    EXPECT_EQ(output_.TotalBytes(), 10000u);
    EXPECT_EQ(output_.PartNumber(), 16u);  // 3 writes (600 >= 500) per part
}

}  // namespace
}  // namespace tw
