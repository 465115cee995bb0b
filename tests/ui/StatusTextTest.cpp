/*
 * Checks the texts and small decisions behind a recorder's status display: elapsed time, data
 * size, processor load, period label, state field and period end. Most of these are plain
 * functions tested with tables of inputs and results. StateField and SlowTickCounter instead
 * remember earlier ticks, so in their tests the order of the calls is part of what is checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "formats/WaveFormat.h"
#include "ui/StatusText.h"

namespace tw {
namespace {

// 372345 hundredths are 3723 whole seconds and 45 hundredths, and 3723 = 1 * 3600 + 2 * 60 + 3.
// Hours carry no leading zero; the other fields have two digits.
TEST(StatusText, TimeTextSplitsHundredthsIntoHoursMinutesSecondsAndHundredths) {
    struct Case {
        std::uint64_t hundredths;
        const char* text;
    } const cases[] = {
        {0, "0:00:00.00"},
        {372345, "1:02:03.45"},
        {5999, "0:00:59.99"},
        {360000, "1:00:00.00"},
        {9000000, "25:00:00.00"},  // hours are not bounded at 24
        // whole seconds are kept in 32 bits: 2^32 s wraps to 0 and leaves the hundredths
        {(std::uint64_t{1} << 32) * 100 + 7, "0:00:00.07"},
    };
    for (const Case& c : cases) EXPECT_EQ(TimeText(c.hundredths), c.text) << c.hundredths;
}

TEST(StatusText, BytesToHundredthsNeedsAFormatWithTagAndRate) {
    WAVEFORMATEX cd = MakePcmFormat(44100, 2, 16);  // 176400 bytes a second
    // 617400 bytes * 100 / 176400 = 350, that is 3.5 seconds. Dividing first would lose the half
    // second.
    EXPECT_EQ(BytesToHundredths(176400 * 3 + 88200, &cd), 350u);
    EXPECT_EQ(BytesToHundredths(0, &cd), 0u);
    // multiplication first: no loss below one second
    EXPECT_EQ(BytesToHundredths(1764, &cd), 1u);
    EXPECT_EQ(BytesToHundredths(176400, nullptr), 0u);
    // Each broken format is a copy of the good one with a single field cleared, so the 0 can only
    // come from that field. A rate of 0 must be caught before it is used as a divisor.
    WAVEFORMATEX noTag = cd;
    noTag.wFormatTag = 0;
    EXPECT_EQ(BytesToHundredths(176400, &noTag), 0u);
    WAVEFORMATEX noRate = cd;
    noRate.nAvgBytesPerSec = 0;
    EXPECT_EQ(BytesToHundredths(176400, &noRate), 0u);
}

TEST(StatusText, SizeTextKeepsThreeOrFourSignificantCharactersAndTheExactCount) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    } const cases[] = {
        {0, "0"},
        {512, "512"},
        {1023, "1023"},
        {1024, "1.00KB (1024)"},
        {5000, "4.88KB (5000)"},
        {300000, "292KB (300000)"},
        {1048575, "1024KB (1048575)"},
        {1500000, "1.43MB (1500000)"},
        {4000000000ull, "3.72GB (4000000000)"},
        {5000000000000ull, "4.55TB (5000000000000)"},
        // beyond 1024 TB the unit stays TB and the text is cut to four characters
        {UINT64_MAX, "1677TB (18446744073709551615)"},
    };
    // The digits are cut to four characters and a trailing point is dropped: 300000 / 1024 =
    // 292.97 gives 292. Rounding to two decimals comes earlier, so 1023.999 becomes 1024. The
    // value 3.72GB fits whole-number division before the last step: 4000000000 bytes come to 3814
    // whole MB, and 3814 / 1024 = 3.7246, whereas the exact 3.7253 would round to 3.73.
    for (const Case& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

TEST(StatusText, CpuPercentRoundsTenthsAndIndicatorFollowsTheLoadTable) {
    struct Case {
        std::uint32_t ms;
        std::uint32_t percent;
        int level;
    } const cases[] = {
        {0, 0, 1},    {370, 37, 1},   {605, 60, 1},  // 5 tenths round down
        {606, 61, 2},                                // 6 tenths round up
        {730, 73, 2}, {740, 74, 3},   {840, 84, 3},   {850, 85, 4}, {940, 94, 4},
        {950, 95, 5}, {1000, 100, 5}, {1500, 150, 5},  // slower than real time: shown as it is,
                                                       // indicator at the top
    };
    // With a buffer of 1000 ms, the milliseconds read directly as tenths of a percent. The level
    // is taken from the rounded percentage, so 606 ms counts as 61 and reaches level 2.
    for (const Case& c : cases) {
        const auto percent = CpuPercent(c.ms, 1000);
        // Must stop the test on failure, since the lines below dereference the optional.
        ASSERT_TRUE(percent.has_value());
        EXPECT_EQ(*percent, c.percent) << c.ms;
        EXPECT_EQ(CpuIndicatorLevel(*percent), c.level) << c.ms;
    }
    EXPECT_EQ(CpuPercentText(37), "37%");
    EXPECT_EQ(CpuPercentText(150), "150%");
    // A buffer without length has no share to report, so the result is empty rather than a
    // division by 0.
    EXPECT_FALSE(CpuPercent(500, 0).has_value());
    EXPECT_EQ(*CpuPercent(250, 500), 50u);  // share of the buffer's own length
}

TEST(StatusText, CpuIndicatorLevelBoundariesByPercentage) {
    // Walks over both sides of every limit (60/61, 73/74, 84/85, 94/95) and past 100, where the
    // level stays at 5.
    for (std::uint32_t p = 0; p <= 120; ++p) {
        const int expected = p <= 60 ? 1 : p <= 73 ? 2 : p <= 84 ? 3 : p <= 94 ? 4 : 5;
        EXPECT_EQ(CpuIndicatorLevel(p), expected) << p;
    }
}

TEST(StatusText, PeriodLabelIsEmptyAndDisabledWithoutAPeriod) {
    EXPECT_EQ(PeriodLabelFor(0).text, "");
    EXPECT_FALSE(PeriodLabelFor(0).enabled);
    // A negative period counts as no period, just like 0.
    EXPECT_FALSE(PeriodLabelFor(-5).enabled);
    const PeriodLabel hour = PeriodLabelFor(3600);
    EXPECT_EQ(hour.text, "Period 1:00:00");
    EXPECT_TRUE(hour.enabled);
    EXPECT_EQ(PeriodLabelFor(360000).text, "Period 100:00:00");
    EXPECT_EQ(PeriodLabelFor(3).text, "Period 0:00:03");
}

TEST(StatusText, StateFieldShowsReadyOnceThenSpinsWhileRecording) {
    StateField field;
    auto r = field.Tick(0, false, true);
    EXPECT_EQ(r.text, "ready");
    EXPECT_EQ(r.icon, StateField::Icon::Normal);
    r = field.Tick(0, false, true);  // unchanged: nothing written
    EXPECT_FALSE(r.text.has_value());
    EXPECT_EQ(r.icon, StateField::Icon::Unchanged);
    EXPECT_FALSE(field.Tick(-1, false, true).text.has_value());  // failed counts as idle

    // Four texts in a cycle; the list runs two steps further to show the wrap from "/" back to
    // "---".
    const char* const spinner[] = {"---", "\\", "|", "/", "---", "\\"};
    for (int i = 0; i < 6; ++i) {
        // States 1 and 3 alternate and both advance the same spinner, so a change between them
        // does not restart it.
        r = field.Tick(i % 2 == 0 ? 1 : 3, false, true);
        EXPECT_EQ(r.text, spinner[i]) << i;
        // flashing: normal image on even steps, recording image on odd ones
        EXPECT_EQ(r.icon, i % 2 == 0 ? StateField::Icon::Normal : StateField::Icon::Recording);
    }
}

TEST(StatusText, StateFieldPausedOnlyWithAnOpenStreamAndSpinnerContinuesWhereItStopped) {
    StateField field;
    field.Tick(1, false, false);  // "---"
    field.Tick(1, false, false);  // "\"
    // The pause takes no spinner step: "---" and "\" came before it, and "|" and "/" follow.
    auto r = field.Tick(1, true, false);
    EXPECT_EQ(r.text, "paused");
    EXPECT_EQ(r.icon, StateField::Icon::Normal);
    EXPECT_FALSE(field.Tick(1, true, false).text.has_value());
    // converting a buffer while the recorder is paused still spins
    r = field.Tick(3, true, false);
    EXPECT_EQ(r.text, "|");
    EXPECT_EQ(r.icon, StateField::Icon::Unchanged);  // no flashing
    r = field.Tick(1, false, false);
    EXPECT_EQ(r.text, "/");
    // the index is not reset between recordings
    EXPECT_EQ(field.Tick(0, false, false).text, "ready");
    EXPECT_EQ(field.Tick(2, false, false).text, "---");
}

TEST(StatusText, SlowWorkOnTheFirstTickAndEverySeventh) {
    SlowTickCounter counter;
    std::string pattern;
    // Ticks 0, 7 and 14 of the 15 do the slow work, so six quiet ticks lie between two of them.
    for (int i = 0; i < 15; ++i) pattern += counter.Tick() ? 'S' : '.';
    EXPECT_EQ(pattern, "S......S......S");
}

TEST(StatusText, PeriodExpiresWhenStrictlyMoreWholeSecondsHavePassed) {
    // Times are in milliseconds and the period in seconds. The elapsed time is cut to whole
    // seconds before the comparison: 10999 ms count as 10, which is not more than 10, while 11000
    // ms count as 11. A period of 10 therefore ends after 11 full seconds.
    EXPECT_FALSE(PeriodExpired(10999, 0, 10));
    EXPECT_FALSE(PeriodExpired(10000 + 999 + 500, 500, 10));
    EXPECT_TRUE(PeriodExpired(11000, 0, 10));
    EXPECT_TRUE(PeriodExpired(61000 + 5000, 5000, 60));
    // A period of 0 or less sets no limit, however much time has passed.
    EXPECT_FALSE(PeriodExpired(1000000, 0, 0));
    EXPECT_FALSE(PeriodExpired(1000000, 0, -1));
}

}  // namespace
}  // namespace tw
