// The WAV header: layout, size rules, the INFO list and the sizes past 4 GiB.

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>

#include "output/CWaveHeader.h"
#include "platform/files/File.h"
#include "tests/output/OutputTestSupport.h"

namespace tw {
namespace {

using test::TagAt;
using test::U32At;

// Builds WAV files through CWaveHeader and files::File in a temporary place, reads them back and
// compares tags and sizes at fixed offsets with worked numbers. WriteFile serves the plain layout
// tests: it writes a header for an empty file, the data, then the final header over the first. The
// offsets follow from one rule: the audio starts at 58 bytes plus cbSize, so at 58 for PCM and at
// 70 for the MP3 record here. ComputeSizes is also tested alone, with file sizes too large to
// write out. The refusal and full-disk tests call Write directly, since they need its result and
// error code.
WAVEFORMATEX_EXT Mp3Format128() {
    WAVEFORMATEX_EXT record;
    record.format.wFormatTag = 0x55;
    record.format.nChannels = 2;
    record.format.nSamplesPerSec = 44100;
    record.format.nAvgBytesPerSec = 16000;
    record.format.nBlockAlign = 1;
    record.format.wBitsPerSample = 0;
    // cbSize counts the bytes of `extra` behind the 18-byte record, so it must match the array
    // below: the fmt chunk then holds 18 + 12 = 30 bytes.
    record.format.cbSize = 12;
    const std::uint8_t extra[12] = {1, 0, 2, 0, 0, 0, 0x80, 0x01, 1, 0, 0x71, 0x05};
    std::memcpy(record.extra, extra, sizeof extra);
    return record;
}

// Writes `dataBytes` zero bytes behind a header and then the header for the file's size.
std::vector<std::uint8_t> WriteFile(const std::string& path, const WAVEFORMATEX_EXT& format,
                                    std::size_t dataBytes, bool withInfo) {
    files::File file;
    EXPECT_EQ(file.Create(path), 0);
    CWaveHeader header;
    // Size 0 gives a header that describes no data. It takes up the space at the front, and the
    // data has to land right behind it.
    EXPECT_TRUE(header.Write(&file, 0, &format, false));
    std::vector<std::uint8_t> data(dataBytes, 0);
    std::size_t written = 0;
    EXPECT_EQ(file.Write(data.data(), data.size(), written), 0);
    std::uint64_t size = 0;
    EXPECT_EQ(file.Size(size), 0);
    // The size is read only after the data is written, since the header reckons the data size from
    // it: 176458 bytes of file give 176400 of data. This call overwrites the first header in place
    // and, with `withInfo`, appends the list behind the data.
    EXPECT_TRUE(header.Write(&file, size, &format, withInfo));
    file.Close();
    return test::ReadAll(path);
}

TEST(WaveHeader, HeaderOnlyFileDescribesNoData) {
    test::TempDir dir;
    const WAVEFORMATEX_EXT pcm = test::CdFormat();
    const auto bytes = WriteFile(dir.File("empty.wav"), pcm, 0, false);
    ASSERT_EQ(bytes.size(), 58u);
    EXPECT_EQ(TagAt(bytes, 0), "RIFF");
    // The RIFF size leaves out its own tag and size field: 58 - 8 = 50.
    EXPECT_EQ(U32At(bytes, 4), 50u);
    EXPECT_EQ(TagAt(bytes, 8), "WAVE");
    EXPECT_EQ(TagAt(bytes, 12), "fmt ");
    EXPECT_EQ(U32At(bytes, 16), 18u);
    // The fmt chunk is the record as it lies in memory, so the struct must have no gaps in its
    // first 18 bytes.
    EXPECT_EQ(std::memcmp(bytes.data() + 20, &pcm, 18), 0);
    EXPECT_EQ(TagAt(bytes, 38), "fact");
    EXPECT_EQ(U32At(bytes, 42), 4u);
    EXPECT_EQ(U32At(bytes, 46), 0u);
    EXPECT_EQ(TagAt(bytes, 50), "data");
    EXPECT_EQ(U32At(bytes, 54), 0u);
}

TEST(WaveHeader, PcmWithInfoListMatchesWorkedExample) {
    test::TempDir dir;
    const auto bytes = WriteFile(dir.File("one-second.wav"), test::CdFormat(), 176400, true);
    ASSERT_EQ(bytes.size(), 176520u);
    EXPECT_EQ(U32At(bytes, 4), 176512u);
    // The fact chunk counts samples per channel: 176400 bytes of 4-byte frames make 44100.
    EXPECT_EQ(U32At(bytes, 46), 44100u);
    EXPECT_EQ(U32At(bytes, 54), 176400u);

    const std::size_t list = 58 + 176400;
    EXPECT_EQ(TagAt(bytes, list), "LIST");
    // 4 bytes for INFO, 8 + 20 for ICRD and 8 + 14 for ISFT make 54. With the list's own 8 bytes
    // the file grows by 62, from 176458 to 176520.
    EXPECT_EQ(U32At(bytes, list + 4), 54u);
    EXPECT_EQ(TagAt(bytes, list + 8), "INFO");
    EXPECT_EQ(TagAt(bytes, list + 12), "ICRD");
    EXPECT_EQ(U32At(bytes, list + 16), 20u);
    const std::string date(reinterpret_cast<const char*>(&bytes[list + 20]), 19);
    EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2})")))
        << date;
    // The 19 characters of the date and this zero fill the 20 bytes, an even size, so ISFT follows
    // without a pad byte.
    EXPECT_EQ(bytes[list + 39], 0);
    EXPECT_EQ(TagAt(bytes, list + 40), "ISFT");
    EXPECT_EQ(U32At(bytes, list + 44), 14u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[list + 48])), "Tapewise 1.51");
}

TEST(WaveHeader, Mp3FormatMatchesWorkedExample) {
    test::TempDir dir;
    const WAVEFORMATEX_EXT mp3 = Mp3Format128();
    const auto bytes = WriteFile(dir.File("mp3.wav"), mp3, 960000, false);
    ASSERT_EQ(bytes.size(), 70u + 960000u);
    EXPECT_EQ(U32At(bytes, 4), 960062u);
    EXPECT_EQ(U32At(bytes, 16), 30u);
    EXPECT_EQ(std::memcmp(bytes.data() + 20, &mp3, 30), 0);
    EXPECT_EQ(TagAt(bytes, 50), "fact");
    // Compressed data has no fixed bytes per sample, so the byte rate gives the count: 960000 /
    // 16000 = 60 seconds, times 44100 = 2646000.
    EXPECT_EQ(U32At(bytes, 58), 2646000u);
    EXPECT_EQ(TagAt(bytes, 62), "data");
    EXPECT_EQ(U32At(bytes, 66), 960000u);
}

// Data of every length parity, with and without the INFO list, through the writer's own
// header code: a strict reader finds every chunk, and ffprobe the tags.
TEST(WaveHeader, AStrictReaderFindsEveryChunkAndTheTagsBehindDataOfAnyLength) {
    test::TempDir dir;
    struct Case {
        const char* name;
        WAVEFORMATEX_EXT format;
        std::size_t dataBytes;
    };
    const Case cases[] = {
        {"pcm-even", test::CdFormat(), 176400}, {"pcm-odd", test::CdFormat(), 176401},
        {"pcm-empty", test::CdFormat(), 0},     {"pcm-one", test::CdFormat(), 1},
        {"mp3-odd", Mp3Format128(), 418377},  // an MP3 stream of odd length, as recorded
        {"mp3-even", Mp3Format128(), 418378},
    };
    for (const Case& c : cases) {
        for (const bool withInfo : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (withInfo ? " with INFO" : ""));
            // Both runs of a case share this name, so Create has to replace the longer file of the
            // run with INFO, or its old list would still stand behind the data.
            const std::string path = dir.File(std::string(c.name) + ".wav");
            const auto bytes = WriteFile(path, c.format, c.dataBytes, withInfo);
            const test::RiffWalk walk = test::WalkRiff(bytes);
            ASSERT_EQ(walk.problem, "") << walk.Ids();
            EXPECT_EQ(walk.Ids(), withInfo ? "fmt  fact data LIST(ICRD ISFT)" : "fmt  fact data");
            const test::RiffChunk* data = walk.Find("data");
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->size, c.dataBytes) << "the pad byte is no audio";
            EXPECT_EQ(data->dataOffset, CWaveHeader::HeaderSize(c.format.format));
            if (withInfo) {
                EXPECT_EQ(walk.InfoText(bytes, "ISFT"), "Tapewise 1.51");
                EXPECT_EQ(walk.InfoText(bytes, "ICRD").size(), 19u);
            }
            if (!test::HaveFfprobe() || c.dataBytes == 0) continue;
            const std::string tags = test::ProbeTags(path);
            if (withInfo) {
                // The newline closes the value, so a longer version text would not pass.
                EXPECT_NE(tags.find("encoder=Tapewise 1.51\n"), std::string::npos) << tags;
                EXPECT_NE(tags.find("date=" + walk.InfoText(bytes, "ICRD")), std::string::npos)
                    << tags;
            } else {
                EXPECT_EQ(tags, "");
            }
        }
    }
}

// Data size is the file size less 58; RIFF size is the file size less 8, plus 54 + 8 for a list
// and one pad byte after odd data: 176451 + 62 + 1 = 176514. Each field saturates by itself, so at
// 4294967303 the data size still fits while the RIFF size does not. Samples come from the
// unsaturated data size: 2^32 / 4 = 1073741824, where 0xFFFFFFFF would give one less.
TEST(WaveHeader, SizeRulesAsATable) {
    const WAVEFORMATEX pcm = test::CdFormat().format;
    struct Case {
        std::uint64_t fileSize;
        bool withInfo;
        std::uint32_t listSize;
        std::uint32_t riff, data, samples;
    };
    const Case cases[] = {
        {0, false, 0, 50, 0, 0},                    // creation
        {30, false, 0, 50, 0, 0},                   // cut inside the header
        {58, false, 0, 50, 0, 0},                   // header only
        {59, false, 0, 51, 1, 0},                   // less than one frame
        {176458, false, 0, 176450, 176400, 44100},  // one second
        {176458, true, 54, 176512, 176400, 44100},  // with the INFO list
        {4294967295ull, false, 0, 4294967287u, 4294967237u, 1073741809u},
        // Past what 32 bits describe: saturated, readers play to the end of the file.
        {4294967296ull + 58, false, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 1073741824u},
        {4294967303ull, true, 54, 0xFFFFFFFFu, 4294967245u, 1073741811u},
        // Odd data: the pad byte before the list counts in the RIFF size only.
        {176459, true, 54, 176514, 176401, 44100},
        {59, true, 54, 114, 1, 0},
        {40000000000ull, false, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        const CWaveHeader::Sizes s =
            CWaveHeader::ComputeSizes(pcm, c.fileSize, c.withInfo, c.listSize);
        EXPECT_EQ(s.riffSize, c.riff) << c.fileSize;
        EXPECT_EQ(s.dataSize, c.data) << c.fileSize;
        EXPECT_EQ(s.sampleCount, c.samples) << c.fileSize;
    }
}

TEST(WaveHeader, RefusesWithoutFormatFileOrByteRate) {
    test::TempDir dir;
    files::File file;
    ASSERT_EQ(file.Create(dir.File("x.wav")), 0);
    CWaveHeader header;
    EXPECT_FALSE(header.Write(&file, 0, nullptr, false));
    EXPECT_EQ(header.LastErrorCode(), EINVAL);
    WAVEFORMATEX_EXT noRate = test::CdFormat();
    // The sample count is reckoned from the byte rate, so a rate of zero has to be refused.
    noRate.format.nAvgBytesPerSec = 0;
    EXPECT_FALSE(header.Write(&file, 0, &noRate, false));
    WAVEFORMATEX_EXT tooLong = test::CdFormat();
    tooLong.format.cbSize = 201;
    EXPECT_FALSE(header.Write(&file, 0, &tooLong, false));
    const WAVEFORMATEX_EXT pcm = test::CdFormat();
    EXPECT_FALSE(header.Write(nullptr, 0, &pcm, false));
    EXPECT_EQ(header.LastErrorCode(), EBADF);
    // Starts at 1, so that the 0 expected below can only come from the file.
    std::uint64_t size = 1;
    file.Size(size);
    EXPECT_EQ(size, 0u);  // nothing written
}

// 18 + 3 = 21 bytes of format put the fact tag at 20 + 21 = 41. The audio then starts at 61, which
// is 58 + cbSize as for even records; a pad byte would break that rule.
TEST(WaveHeader, OddFormatRecordIsWrittenWithoutPadByte) {
    test::TempDir dir;
    WAVEFORMATEX_EXT odd = Mp3Format128();
    odd.format.cbSize = 3;
    const auto bytes = WriteFile(dir.File("odd.wav"), odd, 10, false);
    EXPECT_EQ(U32At(bytes, 16), 21u);
    EXPECT_EQ(TagAt(bytes, 41), "fact");
    EXPECT_EQ(TagAt(bytes, 53), "data");
    EXPECT_EQ(U32At(bytes, 57), 10u);
    EXPECT_EQ(bytes.size(), 61u + 10u);
}

TEST(WaveHeader, FailedInfoAppendStillDescribesTheAudio) {
    test::TmpfsMount disk(64 * 1024);
    if (!disk.IsMounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.Error();
    const std::string path = disk.File("full.wav");
    files::File file;
    ASSERT_EQ(file.Create(path), 0);
    const WAVEFORMATEX_EXT pcm = test::CdFormat();
    CWaveHeader header;
    ASSERT_TRUE(header.Write(&file, 0, &pcm, false));
    // Fill the file system to the last byte.
    const std::vector<std::uint8_t> chunk(4096, 1);
    std::size_t written = 0;
    int error = 0;
    while ((error = file.Write(chunk.data(), chunk.size(), written)) == 0) {
    }
    ASSERT_EQ(error, ENOSPC);
    // Taken after the failed write, which may have stored part of its chunk: the header must
    // describe exactly the bytes that are there.
    std::uint64_t size = 0;
    ASSERT_EQ(file.Size(size), 0);
    // The list finds no room and the call fails, yet the header is brought up to date: its bytes
    // exist already, so rewriting them needs no new space.
    EXPECT_FALSE(header.Write(&file, size, &pcm, true));
    EXPECT_EQ(header.LastErrorCode(), ENOSPC);
    file.Close();
    const auto bytes = test::ReadAll(path);
    ASSERT_EQ(bytes.size(), size);  // no piece of a list left behind the audio
    EXPECT_EQ(U32At(bytes, 4), size - 8);
    EXPECT_EQ(U32At(bytes, 54), size - 58);
}

}  // namespace
}  // namespace tw
