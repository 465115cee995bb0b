// File-system limits, the free-space query choice and the remaining recording time.

#include <gtest/gtest.h>

#include <cerrno>

#include "output/FreeSpace.h"
#include "tests/output/OutputTestSupport.h"

namespace tw {
namespace {

// Starts from a complete CD format and overrides only the two fields the remaining-time code is
// tested on, so the other fields need not suit the tag.
WAVEFORMATEX Format(std::uint16_t tag, std::uint32_t bytesPerSecond) {
    WAVEFORMATEX f = MakePcmFormat(44100, 2, 16);
    f.wFormatTag = tag;
    f.nAvgBytesPerSec = bytesPerSecond;
    return f;
}

TEST(FileSystemLimit, TableByExactName) {
    struct Case {
        const char* name;
        std::uint64_t limit;
    };
    // The FAT family stops at 2^32 - 2 bytes and HPFS at 2^32 - 1. Names are compared exactly:
    // "fat32" in small letters counts as unknown, and unknown names have no limit.
    const Case cases[] = {
        {"FAT", 4294967294ull},      {"FAT12", 4294967294ull},   {"FAT16", 4294967294ull},
        {"FAT32", 4294967294ull},    {"HPFS", 4294967295ull},    {"NTFS", kNoFileSizeLimit},
        {"fat32", kNoFileSizeLimit}, {"ext4", kNoFileSizeLimit}, {"tmpfs", kNoFileSizeLimit},
        {"", kNoFileSizeLimit},
    };
    for (const Case& c : cases) EXPECT_EQ(MaxFileSizeForFileSystem(c.name), c.limit) << c.name;
}

TEST(FileSystemLimit, RealVolumesAndFailedQueries) {
    test::TempDir dir;
    EXPECT_EQ(MaxFileSizeForDirectory(dir.Path() + "/"), kNoFileSizeLimit);
    // A directory that cannot be queried is treated as having no limit, so a failed query does not
    // restrict a recording.
    EXPECT_EQ(MaxFileSizeForDirectory(dir.File("missing/")), kNoFileSizeLimit);
    EXPECT_EQ(MaxFileSizeForDirectory(""), kNoFileSizeLimit);
}

// Kept outside the functions because plain functions are passed as the queries and cannot capture
// anything. Each test that uses it sets it to 0 first.
int calls = 0;
int Missing(const std::string&, std::uint64_t& bytes) {
    ++calls;
    bytes = 0;
    return ENOSYS;
}
int Refused(const std::string&, std::uint64_t& bytes) {
    ++calls;
    bytes = 0;
    return EACCES;
}
int Plain(const std::string&, std::uint64_t& bytes) {
    bytes = 12345;
    return 0;
}

TEST(FreeSpaceQuery, MissingExtendedQueryFallsBackInTheSameCallForGood) {
    // The first call gets ENOSYS, clears useExtended and still answers with Plain's 12345. The
    // second goes straight to Plain, which does not count itself, so calls stays at 1.
    calls = 0;
    bool useExtended = true;
    EXPECT_EQ(QueryFreeSpace("/x/", useExtended, &Missing, &Plain), 12345u);
    EXPECT_FALSE(useExtended);
    EXPECT_EQ(QueryFreeSpace("/x/", useExtended, &Missing, &Plain), 12345u);
    EXPECT_EQ(calls, 1);  // never asked again
}

TEST(FreeSpaceQuery, OtherFailuresGiveZeroAndKeepTheExtendedQuery) {
    calls = 0;
    bool useExtended = true;
    // EACCES means that the query exists but failed, so the result is 0 and not Plain's 12345, and
    // the next call tries the extended query again.
    EXPECT_EQ(QueryFreeSpace("/x/", useExtended, &Refused, &Plain), 0u);
    EXPECT_TRUE(useExtended);
}

TEST(FreeSpaceQuery, RealVolume) {
    test::TempDir dir;
    bool useExtended = true;
    EXPECT_GT(QueryFreeSpace(dir.Path() + "/", useExtended), 0u);
    EXPECT_EQ(QueryFreeSpace(dir.File("missing/"), useExtended), 0u);
    EXPECT_TRUE(useExtended);
}

TEST(RemainingTime, Examples) {
    const WAVEFORMATEX cd = Format(1, 176400);
    const WAVEFORMATEX mp3 = Format(0x55, 1000);
    const WAVEFORMATEX gsm = Format(0x31, 1625);
    struct Case {
        std::uint64_t freeSpace, limit;
        const WAVEFORMATEX* format;
        const char* text;
    };
    // The smaller of free space and limit is divided by the byte rate, and the part of a second is
    // dropped. In the first row 4294967294 / 176400 is 24347.88, so 24347 s or 6:45:47. With
    // 176399 bytes, one short of a second, the result is zero. From 10000 hours on the hundredths
    // are left out.
    const Case cases[] = {
        {10ull * 1000 * 1000 * 1000, 4294967294ull, &cd, "6:45:47.00"},  // FAT32, 10 GB free
        {1000000000ull, kNoFileSizeLimit, &cd, "1:34:28.00"},            // NTFS
        {UINT64_MAX, 4294967294ull, &mp3, "1193:02:47.00"},              // hours past 24
        {9999ull * 3600 * 1625 + 3599 * 1625, kNoFileSizeLimit, &gsm, "9999:59:59.00"},
        {10000ull * 3600 * 1625, kNoFileSizeLimit, &gsm, "10000:00:00"},  // no hundredths
        {20ull * 1000 * 1000 * 1000 * 1000, kNoFileSizeLimit, &gsm, "3418803:25:07"},  // 20 TB
        {0, kNoFileSizeLimit, &cd, "0:00:00.00"},  // unknown free space
        {176399, kNoFileSizeLimit, &cd, "0:00:00.00"},
    };
    for (const Case& c : cases) {
        const std::uint64_t remaining = RemainingHundredths(c.freeSpace, c.limit, c.format);
        EXPECT_EQ(RemainingText(remaining, IsUsableForRemaining(c.format)), c.text);
    }
}

TEST(RemainingTime, UnusableFormatsShowAQuestionMark) {
    const WAVEFORMATEX noTag = Format(0, 176400);
    const WAVEFORMATEX noRate = Format(1, 0);
    // No format, no tag and a byte rate of zero, which could not serve as a divisor, all count as
    // unusable. The time is then 0 as for a full disk, so the separate flag is what turns the text
    // into "?".
    for (const WAVEFORMATEX* format :
         {static_cast<const WAVEFORMATEX*>(nullptr), &noTag, &noRate}) {
        EXPECT_FALSE(IsUsableForRemaining(format));
        EXPECT_EQ(RemainingHundredths(1000000, kNoFileSizeLimit, format), 0u);
        EXPECT_EQ(RemainingText(0, false), "?");
    }
    // 123456789 hundredths are 1234567.89 s: 342 hours take 1231200 s, and the remaining 3367 s
    // are 56:07. Unlike RemainingHundredths in the rows above, this keeps the fraction.
    EXPECT_EQ(FormatHundredths(123456789), "342:56:07.89");
}

}  // namespace
}  // namespace tw
