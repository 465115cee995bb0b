/*
 * Checks the two steps that turn raw PCM bytes into an oscilloscope picture: ScopeLevels reduces a
 * buffer to peak levels, and ScopeSegments turns those levels into vertical bars and clip lines.
 * Two value tables cover uniform signals and buffer lengths, while the single tests place lone
 * peaks in silence to pin which samples feed which level. The segment tests run Compute before
 * Build, so their expected rows rest on the level arithmetic checked above them. Levels are filled
 * with a marker value wherever a test must tell an old level from a computed one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "ui/ScopeLevels.h"
#include "ui/ScopeSegments.h"

using namespace tw;

namespace {

// Builds little-endian 16-bit samples, low byte first, so the bytes do not depend on the host's
// byte order: -32768 is 0x8000 and is stored as 00 80. The result has twice as many bytes as
// samples, and Compute wants the byte count.
std::vector<std::uint8_t> Pcm16(std::size_t sampleCount, std::int16_t value) {
    std::vector<std::uint8_t> bytes(2 * sampleCount);
    for (std::size_t i = 0; i < sampleCount; ++i) {
        const auto u = static_cast<std::uint16_t>(value);
        bytes[2 * i] = static_cast<std::uint8_t>(u & 0xff);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    return bytes;
}

// The index counts samples, not bytes, so index 53 overwrites bytes 106 and 107. There is no
// bounds check; the caller must keep the index below half the buffer's size. In stereo data an
// even index is a left sample and an odd one a right sample.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t index, std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    bytes[2 * index] = static_cast<std::uint8_t>(u & 0xff);
    bytes[2 * index + 1] = static_cast<std::uint8_t>(u >> 8);
}

// One row of the uniform-signal table. Since every sample is equal, block limits and channel order
// cannot matter and a single expected value serves for all levels.
struct UniformCase {
    const char* name;
    bool stereo;
    bool sixteenBit;
    int value;  // every sample (16-bit signed or 8-bit unsigned)
    std::uint8_t expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
// messages; without it the struct would be dumped as raw bytes.
void PrintTo(const UniformCase& c, std::ostream* out) { *out << c.name; }

class UniformLevels : public testing::TestWithParam<UniformCase> {};

TEST_P(UniformLevels, EveryLevelHasTheExpectedValue) {
    const UniformCase& c = GetParam();
    std::vector<std::uint8_t> data;
    if (c.sixteenBit) {
        // The first argument is a sample count, so this buffer has 8820 bytes while the 8-bit one
        // below has 4410. 4410 is not a multiple of 128 (34 * 128 = 4352), so the uniform cases
        // also run with samples left over.
        data = Pcm16(4410, static_cast<std::int16_t>(c.value));
    } else {
        data.assign(4410, static_cast<std::uint8_t>(c.value));
    }
    ScopeLevels levels;
    // 77 is not expected by any row, so a level that Compute leaves untouched shows up as a
    // mismatch.
    levels.Fill(77);
    ASSERT_TRUE(levels.Compute(data.data(), static_cast<std::uint32_t>(data.size()), c.stereo,
                               c.sixteenBit));
    // ASSERT rather than EXPECT stops at the first wrong level instead of repeating the same
    // failure for each one.
    for (int i = 0; i < ScopeLevels::kCount; ++i) {
        ASSERT_EQ(levels[i], c.expected) << "level " << i;
    }
}

// The 16-bit rows follow |value| / 128 rounded down and held to 255: 16384 gives 128, 32639 gives
// 254, and -32768 would give 256 and is capped. The 8-bit rows follow |value - 128| * 2 with the
// same cap: 160 gives 64, 0 is capped from 256, and 255 reaches only 254, so a positive 8-bit peak
// never counts as full scale.
INSTANTIATE_TEST_SUITE_P(Table, UniformLevels,
                         testing::Values(UniformCase{.name = "Mono16Silence",
                                                     .stereo = false,
                                                     .sixteenBit = true,
                                                     .value = 0,
                                                     .expected = 0},
                                         UniformCase{.name = "Stereo16Silence",
                                                     .stereo = true,
                                                     .sixteenBit = true,
                                                     .value = 0,
                                                     .expected = 0},
                                         UniformCase{.name = "Mono16MaxPositive",
                                                     .stereo = false,
                                                     .sixteenBit = true,
                                                     .value = 32767,
                                                     .expected = 255},
                                         UniformCase{.name = "Mono16MaxNegative",
                                                     .stereo = false,
                                                     .sixteenBit = true,
                                                     .value = -32768,
                                                     .expected = 255},
                                         UniformCase{.name = "Stereo16MaxNegative",
                                                     .stereo = true,
                                                     .sixteenBit = true,
                                                     .value = -32768,
                                                     .expected = 255},
                                         UniformCase{.name = "Mono16Half",
                                                     .stereo = false,
                                                     .sixteenBit = true,
                                                     .value = 16384,
                                                     .expected = 128},
                                         UniformCase{.name = "Mono16JustBelowFullScale",
                                                     .stereo = false,
                                                     .sixteenBit = true,
                                                     .value = 32639,
                                                     .expected = 254},
                                         UniformCase{.name = "Mono8Silence",
                                                     .stereo = false,
                                                     .sixteenBit = false,
                                                     .value = 128,
                                                     .expected = 0},
                                         UniformCase{.name = "Stereo8Silence",
                                                     .stereo = true,
                                                     .sixteenBit = false,
                                                     .value = 128,
                                                     .expected = 0},
                                         UniformCase{.name = "Mono8MaxNegative",
                                                     .stereo = false,
                                                     .sixteenBit = false,
                                                     .value = 0,
                                                     .expected = 255},
                                         UniformCase{.name = "Mono8MaxPositive",
                                                     .stereo = false,
                                                     .sixteenBit = false,
                                                     .value = 255,
                                                     .expected = 254},
                                         UniformCase{.name = "Stereo8Quarter",
                                                     .stereo = true,
                                                     .sixteenBit = false,
                                                     .value = 160,
                                                     .expected = 64}),
                         [](const testing::TestParamInfo<UniformCase>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the table and hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

struct LengthCase {
    const char* name;
    bool stereo;
    bool sixteenBit;
    // Bytes, not samples or frames; the same number means half as many samples in a 16-bit row.
    std::uint32_t byteCount;
    // Both the expected return value of Compute and whether the old levels are replaced.
    bool computed;
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }

class BufferLength : public testing::TestWithParam<LengthCase> {};

// Too short a buffer keeps the previous levels, so the last picture is drawn again.
TEST_P(BufferLength, ShortBuffersKeepTheOldLevels) {
    const LengthCase& c = GetParam();
    // Silence in either format, 0 for signed 16-bit and 128 for unsigned 8-bit. Zero bytes in the
    // 8-bit rows would be full scale and give 255 instead of 0.
    std::vector<std::uint8_t> data(c.byteCount, c.sixteenBit ? 0 : 128);
    ScopeLevels levels;
    levels.Fill(99);
    EXPECT_EQ(levels.Compute(data.data(), c.byteCount, c.stereo, c.sixteenBit), c.computed);
    // Silence computes to 0 and the marker is 99, so the value tells whether the level was
    // written. Looking at levels 0 and 127 also catches a refusal that comes after some levels
    // have already been changed.
    EXPECT_EQ(levels[0], c.computed ? 0 : 99);
    EXPECT_EQ(levels[127], c.computed ? 0 : 99);
}

// Mono turns from refused to computed at 256 samples: 255 against 256 bytes in 8-bit, 511 against
// 512 in 16-bit. 8-bit stereo turns at 512 bytes, and the 510 row holds whole frames, so it is
// refused for its size and not for a split frame. 16-bit stereo is accepted at 512 bytes, which is
// only 128 frames.
INSTANTIATE_TEST_SUITE_P(Table, BufferLength,
                         testing::Values(LengthCase{.name = "Stereo8Of511",
                                                    .stereo = true,
                                                    .sixteenBit = false,
                                                    .byteCount = 511,
                                                    .computed = false},
                                         LengthCase{.name = "Stereo8Of510",
                                                    .stereo = true,
                                                    .sixteenBit = false,
                                                    .byteCount = 510,
                                                    .computed = false},
                                         LengthCase{.name = "Stereo8Of512",
                                                    .stereo = true,
                                                    .sixteenBit = false,
                                                    .byteCount = 512,
                                                    .computed = true},
                                         LengthCase{.name = "Mono8Of255",
                                                    .stereo = false,
                                                    .sixteenBit = false,
                                                    .byteCount = 255,
                                                    .computed = false},
                                         LengthCase{.name = "Mono8Of256",
                                                    .stereo = false,
                                                    .sixteenBit = false,
                                                    .byteCount = 256,
                                                    .computed = true},
                                         LengthCase{.name = "Mono16Of511",
                                                    .stereo = false,
                                                    .sixteenBit = true,
                                                    .byteCount = 511,
                                                    .computed = false},
                                         LengthCase{.name = "Mono16Of512",
                                                    .stereo = false,
                                                    .sixteenBit = true,
                                                    .byteCount = 512,
                                                    .computed = true},
                                         LengthCase{.name = "Stereo16Of512",
                                                    .stereo = true,
                                                    .sixteenBit = true,
                                                    .byteCount = 512,
                                                    .computed = true},
                                         LengthCase{.name = "Empty",
                                                    .stereo = true,
                                                    .sixteenBit = true,
                                                    .byteCount = 0,
                                                    .computed = false}),
                         [](const testing::TestParamInfo<LengthCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ScopeLevels, NullDataKeepsTheLevels) {
    ScopeLevels levels;
    levels.Fill(5);
    // 4096 bytes would be long enough for 16-bit mono, so only the null pointer can be the reason
    // for the refusal.
    EXPECT_FALSE(levels.Compute(nullptr, 4096, false, true));
    EXPECT_EQ(levels[3], 5);
}

// 16-bit mono: 128 blocks of n samples each; a peak lands in the block that holds it.
TEST(ScopeLevels, MonoPeakLandsInItsBlock) {
    const std::size_t n = 10;
    auto data = Pcm16(128 * n + 7, 0);  // the 7 extra samples are never looked at
    // Sample 53 lies inside block 5, which covers samples 50 to 59.
    Put16(data, 5 * n + 3, -32768);
    // Sample 60 is the very first of block 6. If the block began one sample late, level 6 would be
    // 0 instead of 12800 / 128 = 100.
    Put16(data, 6 * n, 12800);
    // Sample 1282 lies past the 128 * 10 = 1280 that are used. Were the remainder added to the
    // last block, level 127 would be 255.
    Put16(data, 128 * n + 2, 32767);
    ScopeLevels levels;
    ASSERT_TRUE(levels.Compute(data.data(), static_cast<std::uint32_t>(data.size()), false, true));
    EXPECT_EQ(levels[5], 255);
    EXPECT_EQ(levels[6], 100);
    EXPECT_EQ(levels[4], 0);
    EXPECT_EQ(levels[127], 0);
}

// 16-bit stereo: column c looks only at the first n samples (n / 2 frames) of its share of
// 2n samples; even samples are left, odd ones right.
TEST(ScopeLevels, StereoColumnLooksAtTheFirstHalfOfItsShare) {
    const std::size_t n = 8;
    auto data = Pcm16(128 * n, 0);
    // Column 3 owns samples 48 to 63, of which 48 to 55 are looked at. Its left level is number 6
    // and its right level number 7, twice the column and the one after.
    const std::size_t base = 2 * 3 * n;  // column 3
    Put16(data, base + 2, 6400);         // left, inside the looked-at part
    Put16(data, base + 5, -32768);       // right, inside
    // Sample 58 is louder than the left peak at sample 50, so reading the skipped half would raise
    // level 6 from 50 to 255.
    Put16(data, base + n + 2, 32767);    // left, in the part that is skipped
    ScopeLevels levels;
    ASSERT_TRUE(levels.Compute(data.data(), static_cast<std::uint32_t>(data.size()), true, true));
    EXPECT_EQ(levels[6], 50);
    EXPECT_EQ(levels[7], 255);
    // Level 8 is the left side of column 4 and shows that no peak spills into the next column.
    EXPECT_EQ(levels[8], 0);
}

TEST(ScopeLevels, EightBitStereoSplitsChannels) {
    std::vector<std::uint8_t> data(1024, 128);  // n = 8
    // With one byte per sample, column 10 starts at byte 2 * 10 * 8 = 160. Offset 0 is even and so
    // left, offset 3 is odd and so right; they end up in levels 20 and 21.
    data[2 * 10 * 8 + 0] = 192;                 // column 10 left: |64| * 2
    data[2 * 10 * 8 + 3] = 0;                   // column 10 right: full scale
    ScopeLevels levels;
    ASSERT_TRUE(levels.Compute(data.data(), 1024, true, false));
    EXPECT_EQ(levels[20], 128);
    EXPECT_EQ(levels[21], 255);
}

// Mono bars are centred on row 16; a full-scale column is a red line through all rows.
TEST(ScopeSegments, MonoBarsAndClipLines) {
    ScopeLevels levels;
    std::vector<std::uint8_t> data(128 * 4, 128);  // 8-bit mono, n = 4
    data[0] = 0;                                   // block 0: 255
    data[4 * 1] = 128 + 35;                        // block 1: 70 -> 10 rows
    data[4 * 2] = 255;                             // block 2: 254 -> 36 rows, clipped later
    // Mono draws 64 columns, blocks 0 to 63. If this block were drawn, there would be a second
    // clip line.
    data[4 * 64] = 0;                              // block 64: not shown in mono
    ASSERT_TRUE(levels.Compute(data.data(), static_cast<std::uint32_t>(data.size()), false, false));
    ScopeSegments s;
    s.Build(levels, false);
    // The counts are asserted before the items are read, so a list that is too short ends the test
    // instead of comparing entries that were not filled.
    ASSERT_EQ(s.Clips().count, 1);
    EXPECT_EQ(s.Clips().items[0], (ScopeSegment{0, 0, 32}));
    // Of the 64 columns, the clipped one gets a line in place of a bar, leaving 63. The list
    // therefore starts with column 1, and an item's index is not its column.
    ASSERT_EQ(s.Bars().count, 63);
    // A segment is the column followed by its first and last row. Level 70 gives 10 rows, five to
    // each side of row 16: 11 to 21.
    EXPECT_EQ(s.Bars().items[0], (ScopeSegment{1, 11, 21}));
    // 36 rows reach 18 to each side of row 16, so the ends lie outside the picture. Build keeps
    // them unclamped, and whoever draws the segments has to cut them.
    EXPECT_EQ(s.Bars().items[1], (ScopeSegment{2, -2, 34}));
    // A silent column still gets a bar, a single point on the middle row.
    EXPECT_EQ(s.Bars().items[2], (ScopeSegment{3, 16, 16}));
    EXPECT_EQ(s.RightBars().count, 0);
    EXPECT_EQ(s.RightClips().count, 0);
}

TEST(ScopeSegments, StereoHalvesAndClipLines) {
    std::vector<std::uint8_t> data(1024, 128);  // 8-bit stereo, n = 8
    data[0] = 0;                                // column 0 left: clip
    data[3] = 255;                              // column 0 right: 254 -> R' = 15
    // Each column takes 2n = 16 bytes, so column 1 starts at byte 16.
    data[16 + 0] = 128 + 40;                    // column 1 left: 80 -> L' = 5
    data[16 + 1] = 0;                           // column 1 right: clip
    ScopeLevels levels;
    ASSERT_TRUE(levels.Compute(data.data(), 1024, true, false));
    ScopeSegments s;
    s.Build(levels, true);
    ASSERT_EQ(s.Clips().count, 1);
    // The left clip line covers rows 0 to 15 and the right one 17 to 33, which leaves row 16 free
    // between the halves.
    EXPECT_EQ(s.Clips().items[0], (ScopeSegment{0, 0, 15}));
    ASSERT_EQ(s.RightClips().count, 1);
    EXPECT_EQ(s.RightClips().items[0], (ScopeSegment{1, 17, 33}));
    ASSERT_EQ(s.Bars().count, 63);
    // The left half is centred on row 8. A height of 5 is odd, so three rows go above and two
    // below: 5 to 10.
    EXPECT_EQ(s.Bars().items[0], (ScopeSegment{1, 5, 10}));
    EXPECT_EQ(s.Bars().items[1], (ScopeSegment{2, 8, 8}));
    ASSERT_EQ(s.RightBars().count, 63);
    // Each side clips on its own: column 0 has a clip line on the left and still a bar on the
    // right. Centred on row 25, the height of 15 goes eight up and seven down: 17 to 32.
    EXPECT_EQ(s.RightBars().items[0], (ScopeSegment{0, 17, 32}));
    EXPECT_EQ(s.RightBars().items[1], (ScopeSegment{2, 25, 25}));
}

}  // namespace
