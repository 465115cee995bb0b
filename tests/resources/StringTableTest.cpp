/*
 * Checks the string table through HasString and LoadString: exact texts, numbers that have no
 * text, and the lifetime of the returned references. A number can be missing or can exist with an
 * empty text; LoadString gives "" for both, and only HasString tells them apart. The format texts
 * are also run through snprintf with sample values, because a changed conversion would otherwise
 * show up only where the text is used.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "resources/DisplayFormats.h"
#include "resources/StringTable.h"

namespace tw {
namespace {

struct Expected {
    unsigned id;
    const char* text;
};

// Texts that other code builds captions, menus and status lines from, or compares with.
constexpr Expected kReliedOn[] = {
    {1, "Tapewise"},
    {2, "1.51"},
    {3, "2010.02.22"},
    {4, "tapewise@tapewise.org"},
    {5, "tapewise.org"},  // the About box puts the scheme in front
    {6, "Wave (*.wav)|*.wav"},
    {7, "wav"},
    {10, "MPEG Layer-3"},
    {12, "mp3"},
    {101, "&About Tapewise..."},
    {1006, "Recording time  (h:m:s.10ms)"},
    {1009, "Output file location and name (markers *d, *t - actual date and time)"},
    {1027, "Audio input"},
    {1123, "Version: %li.%li (Build %li)\r\n"},
    {1124, "paused"},
    {1125, "ready"},
    {1126, "&Continue"},
    {1127, "&Pause"},
    {1128, "All files (*)|*"},
    {1129, "%i incorrect parameters found."},
    {1130, "Incorrect command-line options"},
    {1131, "Use available device"},
    {1132, "Period"},
    {1136, "shut down and turn power off (POWEROFF)"},
    {1137, "%i incorrect parameter found."},
    {1138, "Last compiled: "},
    {1139, "Recording error"},
    {1140, "Audio input"},
    {1141, "Conversion or Writing Error"},
    {1142, "Audio data output"},
    {1144, "Unknown error code (0x%lX)"},
    {1145, "Execute"},
    {1502, "acmStreamConvert"},
    {1514, "OutFileWrite"},
    {3005, "The specified handle is invalid."},
    {3512, "The requested operation cannot be performed."},
    {3515, "The user chose the Cancel button or the Close command"},
};

TEST(StringTable, TextsOtherCodeReliesOnAreExact) {
    for (const Expected& e : kReliedOn) {
        EXPECT_TRUE(HasString(e.id)) << e.id;
        EXPECT_EQ(LoadString(e.id), e.text) << e.id;
    }
}

// Several of these numbers sit right beside one in use, such as 13 after 12, 1122 before 1123 and
// 3516 after 3515, which catches a lookup that is off by one.
TEST(StringTable, MissingNumbersGiveEmptyText) {
    for (unsigned id : {0u, 13u, 102u, 1028u, 1122u, 1146u, 1500u, 3000u, 3516u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(HasString(id)) << id;
        EXPECT_EQ(LoadString(id), "") << id;
    }
}

TEST(StringTable, NumbersWithoutControlExistButGiveNoTooltip) {
    for (unsigned id : {1003u, 1011u, 1012u}) {
        EXPECT_TRUE(HasString(id)) << id;
        EXPECT_EQ(LoadString(id), "") << id;
    }
}

// LoadString hands out a reference to one lasting string per number, so callers may keep it.
// Missing numbers share a single empty string, hence the equal addresses for 9999 and 0.
TEST(StringTable, ReferencesStayValidAndEqualAcrossCalls) {
    const std::string& first = LoadString(1);
    const std::string& again = LoadString(1);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(&LoadString(9999), &LoadString(0));
}

// The formats are filled in with snprintf by their users; check they give what is shown.
TEST(StringTable, FormatsGiveTheTextsShown) {
    char text[64];
    // The argument types must match the conversions in the text: %lX takes an unsigned long, %li a
    // long and %i an int. Changing a conversion in the table means changing the callers too.
    std::snprintf(text, sizeof text, LoadString(1144).c_str(), 0x1ADUL);
    EXPECT_STREQ(text, "Unknown error code (0x1AD)");
    std::snprintf(text, sizeof text, LoadString(1129).c_str(), 2);
    EXPECT_STREQ(text, "2 incorrect parameters found.");
    std::snprintf(text, sizeof text, LoadString(1137).c_str(), 1);
    EXPECT_STREQ(text, "1 incorrect parameter found.");
    std::snprintf(text, sizeof text, LoadString(1123).c_str(), 1L, 2L, 345L);
    EXPECT_STREQ(text, "Version: 1.2 (Build 345)\r\n");
    // Hours are a long without padding; minutes, seconds and hundredths are padded to two digits,
    // so 1, 2, 3, 45 gives 1:02:03.45.
    std::snprintf(text, sizeof text, kTimeFormat, 1L, 2, 3, 45);
    EXPECT_STREQ(text, "1:02:03.45");
    // The hours field grows past two digits and is not cut or wrapped.
    std::snprintf(text, sizeof text, kTimeFormat, 1193L, 2, 47, 0);
    EXPECT_STREQ(text, "1193:02:47.00");
    // String 1132 is just "Period", so the space before the time comes from kPeriodFormat.
    std::snprintf(text, sizeof text, (LoadString(1132) + kPeriodFormat).c_str(), 1L, 0, 0);
    EXPECT_STREQ(text, "Period 1:00:00");
}

TEST(StringTable, CodecErrorTextsFollowTheirCodes) {
    // The conversion report looks a codec result up as string 3000 + code.
    for (unsigned code : {5u, 6u, 7u, 10u, 11u, 512u, 513u, 514u, 515u})
        EXPECT_FALSE(LoadString(3000 + code).empty()) << code;
    // A code without a string gives empty text, not a neighbour's.
    EXPECT_EQ(LoadString(3000 + 1), "");
}

}  // namespace
}  // namespace tw
