// One suite for every ProfileStore implementation: what a caller may rely on whatever holds
// the values.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/profile/MemoryProfile.h"
#include "platform/profile/ProfileFile.h"
#include "tests/support/TempDir.h"

using namespace tw;

namespace {

// The order of the members matters: store takes its path from dir, so dir must be built first, and
// it is destroyed last.
struct FileStore {
    test::TempDir dir;
    ProfileFile store{dir.File("Tapewise.ini")};
};

struct MemoryStore {
    MemoryProfile store;
};

// Runs each test once per holder type, with a fresh holder each time. A further implementation
// joins the suite through a struct with a member named store and an entry in Stores.
template <typename Holder>
class ProfileStoreTest : public ::testing::Test {
protected:
    // Returns the base type, so the tests can use only what the common interface offers.
    ProfileStore& store() { return holder_.store; }
    Holder holder_;
};

using Stores = ::testing::Types<FileStore, MemoryStore>;
// Gives the two instances readable names in the test output. Any type other than FileStore is
// called "Memory", so a third holder needs its own case here.
class StoreNames {
public:
    template <typename T>
    static std::string GetName(int) {
        return std::is_same_v<T, FileStore> ? "File" : "Memory";
    }
};
TYPED_TEST_SUITE(ProfileStoreTest, Stores, StoreNames);

TYPED_TEST(ProfileStoreTest, MissingKeysGiveTheDefaults) {
    ProfileStore& s = this->store();
    EXPECT_FALSE(s.ReadText("Others", "RunCounter").has_value());
    EXPECT_EQ(s.GetInt("Others", "RunCounter", 42), 42);
    EXPECT_EQ(s.GetString("Others", "DateSep", "-", 511), "-");
    // The buffer starts with a recognisable value, which shows that a failed GetStruct does not
    // clear or partly fill it.
    std::uint8_t buffer[4] = {9, 9, 9, 9};
    EXPECT_FALSE(s.GetStruct("FileFormat", "WAVEFORMATEX_EXT", buffer, sizeof buffer));
    EXPECT_EQ(buffer[0], 9);
}

TYPED_TEST(ProfileStoreTest, TextsReadBackExactlyAsWritten) {
    ProfileStore& s = this->store();
    // Values that a line-based file could easily damage: outer blanks, lone or paired quotes,
    // equals signs, and text that looks like a comment or header. The last literal is split
    // because the letter e is a hexadecimal digit and would otherwise be read as part of the \x9F
    // escape.
    const std::string values[] = {"out *d *t.wav",
                                  "",
                                  " ",
                                  "  lead and trail\t",
                                  "\"quoted\"",
                                  "\"",
                                  "a=b=c",
                                  "; not a comment",
                                  "[not a section]",
                                  "Gr\xC3\xBC\xC3\x9F"
                                  "e"};
    int n = 0;
    for (const auto& value : values) {
        const std::string key = "Key" + std::to_string(n++);
        ASSERT_TRUE(s.WriteText("Others", key, value)) << value;
    }
    // Reading starts only after all the values are stored, so a write that disturbed an earlier
    // key would show up here.
    n = 0;
    for (const auto& value : values) {
        const std::string key = "Key" + std::to_string(n++);
        EXPECT_EQ(s.ReadText("Others", key), value) << key;
    }
}

TYPED_TEST(ProfileStoreTest, NamesMatchWithoutRegardToCaseAndAWriteReplaces) {
    ProfileStore& s = this->store();
    ASSERT_TRUE(s.WriteText("Others", "RunCounter", "1"));
    ASSERT_TRUE(s.WriteText("OTHERS", "runcounter", "2"));
    EXPECT_EQ(s.ReadText("others", "RUNCOUNTER"), "2");
    // The same key name in another section is a different entry, so the two RunCounter values stay
    // independent.
    EXPECT_FALSE(s.ReadText("Priority", "RunCounter").has_value());
    ASSERT_TRUE(s.WriteText("Priority", "RunCounter", "7"));
    EXPECT_EQ(s.GetInt("Others", "RunCounter", 0), 2);
    EXPECT_EQ(s.GetInt("Priority", "RunCounter", 0), 7);
}

TYPED_TEST(ProfileStoreTest, NumbersAreReadAsDecimals) {
    ProfileStore& s = this->store();
    // Leading blanks and a sign are accepted, then digits are read up to the first other
    // character: "0x10" stops at the x and gives 0, and "3.9" gives 3. Text without digits gives
    // 0, not the default, and values out of range are clamped to the nearest 32-bit limit.
    const struct {
        const char* stored;
        std::int32_t expected;
    } cases[] = {{"7", 7},
                 {"-1", -1},
                 {"+5", 5},
                 {"12abc", 12},
                 {"abc", 0},
                 {"0x10", 0},
                 {"3.9", 3},
                 {"  -0012", -12},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1},
                 {"2147483647", 2147483647},
                 {"-2147483648", -2147483647 - 1}};
    for (const auto& c : cases) {
        // One key is reused, so each pass replaces the previous value. The default 555 matches no
        // expected result and would reveal a value wrongly taken as missing.
        ASSERT_TRUE(s.WriteText("Others", "N", c.stored));
        EXPECT_EQ(s.GetInt("Others", "N", 555), c.expected) << c.stored;
    }
    ASSERT_TRUE(s.WriteText("Others", "N", ""));
    EXPECT_EQ(s.GetInt("Others", "N", 555), 555) << "an empty value reads as missing";
}

TYPED_TEST(ProfileStoreTest, TextsAreCutToTheLimitWithoutSplittingACharacter) {
    ProfileStore& s = this->store();
    const std::string long600(600, 'x');
    ASSERT_TRUE(s.WriteText("FileFormat", "FileName", long600));
    EXPECT_EQ(s.GetString("FileFormat", "FileName", "", 511), std::string(511, 'x'));
    // 510 ASCII bytes then a two-byte character: 512 bytes, cut before the character.
    const std::string utf8 = std::string(510, 'a') + "\xC3\xA9";
    ASSERT_TRUE(s.WriteText("FileFormat", "FileName", utf8));
    // The limit counts bytes. Byte 511 would be the first half of the two-byte character, so the
    // whole character is dropped and 510 bytes remain.
    EXPECT_EQ(s.GetString("FileFormat", "FileName", "", 511), std::string(510, 'a'));
    // The limit applies to the default as well, not just to stored text.
    EXPECT_EQ(s.GetString("FileFormat", "Missing", std::string(600, 'd'), 511).size(), 511u);
}

TYPED_TEST(ProfileStoreTest, RecordsRoundTripInTheHexadecimalForm) {
    ProfileStore& s = this->store();
    const std::uint8_t record[5] = {0x00, 0x01, 0xAB, 0xFF, 0x10};
    ASSERT_TRUE(s.WriteStruct("FileFormat", "Rec", record, sizeof record));
    // Two digits per byte, then a checksum byte that is the low byte of the sum: 0 + 1 + 171 + 255
    // + 16 = 443, and 443 - 256 = 187, which is BB.
    EXPECT_EQ(s.ReadText("FileFormat", "Rec"), "0001ABFF10BB");
    std::uint8_t back[5] = {};
    ASSERT_TRUE(s.GetStruct("FileFormat", "Rec", back, sizeof back));
    EXPECT_EQ(0, std::memcmp(back, record, sizeof record));
}

TYPED_TEST(ProfileStoreTest, BadRecordValuesLeaveTheBufferUntouched) {
    ProfileStore& s = this->store();
    // Each entry departs from the valid 0001ABFF10BB in one way, and the last two add a blank
    // inside the digits and an empty value. Length, digits and checksum must all be verified
    // before the first byte is copied out.
    const char* bad[] = {"0001ABFF10B",    // one digit short
                         "0001ABFF10BB0",  // one digit too many
                         "0001ABFF10BC",   // wrong checksum
                         "0001ABGF10BB",   // not hexadecimal
                         "0001AB FF10BB", ""};
    for (const char* value : bad) {
        ASSERT_TRUE(s.WriteText("FileFormat", "Rec", value));
        std::uint8_t buffer[5] = {7, 7, 7, 7, 7};
        EXPECT_FALSE(s.GetStruct("FileFormat", "Rec", buffer, sizeof buffer)) << value;
        for (std::uint8_t b : buffer) EXPECT_EQ(b, 7) << value;
    }
    // Writing uses capital digits, but reading accepts both cases.
    ASSERT_TRUE(s.WriteText("FileFormat", "Rec", "0001abff10bb"));
    std::uint8_t buffer[5] = {};
    EXPECT_TRUE(s.GetStruct("FileFormat", "Rec", buffer, sizeof buffer)) << "lower case";
}

TYPED_TEST(ProfileStoreTest, ValuesThatWouldBreakTheLineFormAreRefused) {
    ProfileStore& s = this->store();
    ASSERT_TRUE(s.WriteText("Others", "MixerPath", "pavucontrol"));
    // Stored as is, this value would add a section header and a RunCounter line to the file. The
    // last check of this test confirms that no such key came into being.
    EXPECT_FALSE(s.WriteText("Others", "MixerPath", "evil\n[Others]\nRunCounter=9"));
    EXPECT_FALSE(s.WriteText("Others", "MixerPath", "cr\rvalue"));
    // The explicit length of 5 keeps the zero byte inside the string, where the plain constructor
    // would stop at it.
    EXPECT_FALSE(s.WriteText("Others", "MixerPath", std::string("nul\0x", 5)));
    // Names are checked too: an equals sign, a closing bracket, a leading semicolon or an empty
    // name could not be read back as the same section and key.
    EXPECT_FALSE(s.WriteText("Others", "Key=1", "v"));
    EXPECT_FALSE(s.WriteText("Others", "", "v"));
    EXPECT_FALSE(s.WriteText("Oth]ers", "Key", "v"));
    EXPECT_FALSE(s.WriteText("", "Key", "v"));
    EXPECT_FALSE(s.WriteText("Others", ";Key", "v"));
    // A refused write leaves the earlier value in place.
    EXPECT_EQ(s.ReadText("Others", "MixerPath"), "pavucontrol");
    EXPECT_FALSE(s.ReadText("Others", "RunCounter").has_value());
}

TYPED_TEST(ProfileStoreTest, ABatchWritesInOrderAndSkipsOnlyWhatCannotBeStored) {
    ProfileStore& s = this->store();
    const std::vector<ProfileStore::Entry> entries = {{"Others", "A", "1"},
                                                      {"Others", "Bad", "two\nlines"},
                                                      {"FileFormat", "B", "x"},
                                                      {"others", "a", "2"}};
    // The result is false because of the one bad entry, but the entries after it are still stored.
    // The last one names the same key as the first in another case, so reading 2 shows that the
    // order was kept.
    EXPECT_FALSE(s.WriteTexts(entries));
    EXPECT_EQ(s.ReadText("Others", "A"), "2");
    EXPECT_EQ(s.ReadText("FileFormat", "B"), "x");
    EXPECT_FALSE(s.ReadText("Others", "Bad").has_value());
    EXPECT_TRUE(s.WriteTexts({{"Others", "C", "3"}}));
    EXPECT_EQ(s.GetInt("Others", "C", 0), 3);
}

}  // namespace
