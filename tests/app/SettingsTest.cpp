/*
 * Exercises CSettings mostly against a real ini file in a temporary directory. Constructing a
 * CSettings loads the file, raises RunCounter and writes that one key at once; SaveAll later
 * writes the other items from memory, while the format record travels separately through
 * ReadStruct and WriteStruct. The tests therefore often write a file by hand, open a CSettings on
 * it, and then read the result back through a second CSettings or through ProfileFile. One plain
 * test covers the mapping from stored priority numbers to process and thread priorities.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/CSettings.h"
#include "app/Priorities.h"
#include "formats/WaveFormat.h"
#include "platform/profile/MemoryProfile.h"
#include "platform/profile/ProfileFile.h"
#include "tests/support/TempDir.h"

using namespace tw;
using test::ReadWholeFile;
using test::WriteWholeFile;
using Kind = CSettings::Kind;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    std::string Path() const { return dir_.File("Tapewise.ini"); }
    // Opens the file afresh through ProfileFile, so it reports what is on disk and not what a
    // CSettings holds in memory. The "<missing>" text tells an absent key from one stored with an
    // empty value.
    std::string Stored(const char* section, const char* key) const {
        return ProfileFile(Path()).ReadText(section, key).value_or("<missing>");
    }
    // Starts from a value no test stores, so a GetInt that returned 0 without filling in its
    // result would show up as -12345 in the caller's comparison.
    static int Int(const CSettings& s, int item) {
        int value = -12345;
        EXPECT_EQ(s.GetInt(item, value), 0) << item;
        return value;
    }
    // Works like Int: "<unset>" remains visible if GetString reports success without storing a
    // text.
    static std::string Text(const CSettings& s, int item) {
        std::string text = "<unset>";
        EXPECT_EQ(s.GetString(item, text), 0) << item;
        return text;
    }
    test::TempDir dir_;
};

// Builds a record whose cbSize of 12 matches the 12 extra bytes filled in. The bytes run from 0xA0
// to 0xAB and all differ, so a shifted or dropped byte would break the round trip.
WAVEFORMATEX_EXT SampleFormat() {
    WAVEFORMATEX_EXT record;
    record.format.wFormatTag = 0x55;
    record.format.nChannels = 2;
    record.format.nSamplesPerSec = 44100;
    record.format.nAvgBytesPerSec = 16000;
    record.format.nBlockAlign = 1;
    record.format.cbSize = 12;
    for (int i = 0; i < 12; ++i) record.extra[i] = static_cast<std::uint8_t>(0xA0 + i);
    return record;
}

// Pins the whole item table. Keys and sections are the names found in existing settings files, so
// changing one here would make stored values unreadable under the new name.
TEST_F(SettingsTest, TheItemTableHasEveryKeySectionKindAndDefault) {
    struct Row {
        int item;
        const char* key;
        const char* section;
        Kind kind;
        int defaultValue;
        const char* defaultText;
    };
    const Row rows[] = {
        {item::WaveFormatExt, "WAVEFORMATEX_EXT", "FileFormat", Kind::Record, 0, nullptr},
        {item::OutFormatName, "OutFormatName", "FileFormat", Kind::Text, 0, ""},
        {item::FileExtension, "FileExtension", "FileFormat", Kind::Number, 0, nullptr},
        {item::FileName, "FileName", "FileFormat", Kind::Text, 0, "out *d *t.wav"},
        {item::Process, "Process", "Priority", Kind::Number, 1, nullptr},
        {item::ConversionThread, "ConversionThread", "Priority", Kind::Number, 0, nullptr},
        {item::RecordingThread, "RecordingThread", "Priority", Kind::Number, 0, nullptr},
        {item::UserIntThread, "UserIntThread", "Priority", Kind::Number, 0, nullptr},
        {item::ShowAllFormats, "ShowAllFormats", "Others", Kind::Number, 0, nullptr},
        {item::QuickConvMode, "QuickConvMode", "Others", Kind::Flag, 0, nullptr},
        {item::UseToolTips, "UseToolTips", "Others", Kind::Flag, 1, nullptr},
        {item::ViewTapewiseIn, "ViewTapewiseIn", "Others", Kind::Number, 1, nullptr},
        {item::StstemTrayIconFlash, "StstemTrayIconFlash", "Others", Kind::Flag, 1, nullptr},
        {item::EnableOscilloscope, "EnableOscilloscope", "Others", Kind::Flag, 1, nullptr},
        {item::DateSep, "DateSep", "Others", Kind::Text, 0, "-"},
        {item::TimeSep, "TimeSep", "Others", Kind::Text, 0, "-"},
        {item::OptActivePage, "OptActivePage", "Others", Kind::Number, 0, nullptr},
        {item::TotalBuffTime, "TotalBuffTime", "Others", Kind::Number, 5, nullptr},
        {item::UseSystemDateOrder, "UseSystemDateOrder", "Others", Kind::Flag, 0, nullptr},
        {item::RunCounter, "RunCounter", "Others", Kind::Number, 0, nullptr},
        {item::AskForOverwrite, "AskForOverwrite", "Others", Kind::Flag, 1, nullptr},
        {item::RecordingDevice, "RecordingDevice", "Others", Kind::Number, 0, nullptr},
        {item::RecordingSource, "RecordingSource", "Others", Kind::Number, 0, nullptr},
        {item::BeReadyTime, "BeReadyTime", "Others", Kind::Number, 5, nullptr},
        {item::ClosePeriod, "ClosePeriod", "Others", Kind::Number, 0, nullptr},
        {item::SplitSizeValue, "SplitSizeValue", "Others", Kind::Number, 0, nullptr},
        {item::SplitSizeUnit, "SplitSizeUnit", "Others", Kind::Number, 0, nullptr},
        {item::CheckFreeSpace, "CheckFreeSpace", "Others", Kind::Flag, 1, nullptr},
        {item::MixerPath, "MixerPath", "Others", Kind::Text, 0, "pavucontrol"},
        {item::MixerArg, "MixerArg", "Others", Kind::Text, 0, "--tab=4"},
        {item::InpFileName, "InpFileName", "FileFormat", Kind::Text, 0, "input_file.wav"},
        {item::RecordingDeviceName, "RecordingDeviceName", "Others", Kind::Text, 0, ""},
    };
    // The loop below indexes rows up to 31, so the count is asserted first. A new item needs a row
    // here and a new bound in the loops that run to 32.
    ASSERT_EQ(std::size(rows), 32u);
    CSettings s(Path());
    for (int i = 0; i < 32; ++i) {
        const Row& row = rows[i];
        // Rows must stand in the order of the item numbers, since everything after this looks the
        // item up by i.
        ASSERT_EQ(row.item, i);
        EXPECT_STREQ(CSettings::Key(i), row.key);
        EXPECT_STREQ(CSettings::Section(i), row.section) << row.key;
        EXPECT_EQ(CSettings::KindOf(i), row.kind) << row.key;
        if (row.kind == Kind::Text) {
            std::string current, fallback;
            // The third argument asks for the built-in default instead of the current value. With
            // no file yet, both calls must give the same text.
            EXPECT_EQ(s.GetString(i, fallback, true), 0);
            EXPECT_EQ(s.GetString(i, current), 0);
            EXPECT_EQ(fallback, row.defaultText) << row.key;
            EXPECT_EQ(current, row.defaultText) << row.key;
        } else if (row.kind != Kind::Record) {
            int fallback = -1;
            EXPECT_EQ(s.GetInt(i, fallback, true), 0);
            EXPECT_EQ(fallback, row.defaultValue) << row.key;
            // The constructor has already raised the counter to 1, so its current value differs
            // from its default of 0.
            if (i != item::RunCounter) {
                EXPECT_EQ(Int(s, i), row.defaultValue) << row.key;
            }
        }
    }
    // 32 and -1 are the first numbers outside the table on either side; a null key marks them as
    // unknown.
    EXPECT_EQ(CSettings::Key(32), nullptr);
    EXPECT_EQ(CSettings::Key(-1), nullptr);
}

TEST_F(SettingsTest, FirstStartWritesOnlyTheRunCounterAndTheFirstExitTheRest) {
    {
        CSettings s(Path());
        EXPECT_EQ(Int(s, item::RunCounter), 1);
        // The exact comparison shows that starting writes the counter and no defaults.
        EXPECT_EQ(ReadWholeFile(Path()), "[Others]\nRunCounter=1\n");
        EXPECT_EQ(s.SaveAll(), 0);
    }
    const std::string text = ReadWholeFile(Path());
    // Item 0 is the format record, which SaveAll leaves out, so the loop starts at 1. The added
    // "=" keeps RecordingDeviceName from passing for RecordingDevice.
    for (int i = 1; i < 32; ++i)
        EXPECT_NE(text.find(std::string(CSettings::Key(i)) + "="), std::string::npos)
            << CSettings::Key(i);
    EXPECT_EQ(text.find("WAVEFORMATEX_EXT"), std::string::npos);
    EXPECT_EQ(Stored("FileFormat", "FileName"), "out *d *t.wav");
    EXPECT_EQ(Stored("FileFormat", "InpFileName"), "input_file.wav");
    EXPECT_EQ(Stored("Others", "RecordingSource"), "0");
    EXPECT_EQ(Stored("Priority", "Process"), "1");
    EXPECT_EQ(Stored("Others", "UseToolTips"), "1");
}

TEST_F(SettingsTest, EveryStartRaisesTheRunCounterByOneAndWritesItAtOnce) {
    for (int run = 1; run <= 3; ++run) {
        CSettings s(Path());  // never saved: as if the program then ended abnormally
        EXPECT_EQ(Int(s, item::RunCounter), run);
        EXPECT_EQ(Stored("Others", "RunCounter"), std::to_string(run));
    }
}

// Gives nearly every item a distinct value, saves, and compares in a second object. RunCounter is
// left out because each construction changes it.
TEST_F(SettingsTest, WhatSaveAllWritesLoadAllReadsBackIdentically) {
    int expectedInts[32] = {};
    std::string expectedTexts[32];
    {
        CSettings s(Path());
        for (int i = 1; i < 32; ++i) {
            if (CSettings::KindOf(i) == Kind::Text) {
                // The text carries a two-byte UTF-8 character and the signs that have a meaning in
                // an ini file: "=", brackets and ";".
                expectedTexts[i] = "text " + std::to_string(i) + " \xC3\xA4 = [x] ;";
                if (i == item::DateSep) expectedTexts[i] = " ";  // blanks survive
                if (i == item::TimeSep) expectedTexts[i] = "";
                ASSERT_EQ(s.SetString(i, expectedTexts[i]), 0);
            } else if (i != item::RunCounter) {
                // Inside each number's range (an item without one takes any value), and away
                // from the default where the range allows.
                const auto [low, high] = CSettings::RangeOf(i);
                // A flag gets the parity of its number: QuickConvMode, item 9, becomes 1. A wide
                // range gives 1000 * i - 7. A narrow one counts down from its top: TotalBuffTime
                // is item 17 with range 0 to 9, so 9 - 17 % 9 = 1, while its default is 5. The
                // 64-bit subtraction is needed because high - low of a full int range would
                // overflow an int.
                expectedInts[i] = CSettings::KindOf(i) == Kind::Flag  ? (i % 2)
                                  : std::int64_t{high} - low > 100000 ? 1000 * i - 7
                                                                      : high - (i % (high - low));
                // A negative number has to survive the trip through text as well.
                if (i == item::RecordingSource) expectedInts[i] = -1;
                ASSERT_EQ(s.SetInt(i, expectedInts[i]), 0);
            }
        }
        s.SaveAll();
    }
    CSettings again(Path());
    for (int i = 1; i < 32; ++i) {
        if (CSettings::KindOf(i) == Kind::Text) {
            EXPECT_EQ(Text(again, i), expectedTexts[i]) << CSettings::Key(i);
        } else if (i != item::RunCounter) {
            EXPECT_EQ(Int(again, i), expectedInts[i]) << CSettings::Key(i);
        }
    }
    // The first object stored 1 when it was constructed; constructing this one made it 2.
    EXPECT_EQ(Int(again, item::RunCounter), 2);
    // LoadAll on the same object brings back what the file holds, replacing memory.
    again.SetInt(item::FileExtension, 99);
    EXPECT_EQ(again.LoadAll(), 0);
    EXPECT_EQ(Int(again, item::FileExtension), expectedInts[item::FileExtension]);
}

// The file is edited in place, not rebuilt from the item table. Comments, keys and sections
// CSettings does not know, and even lines that are no key at all, keep their text and their order.
TEST_F(SettingsTest, UnknownLinesAndKeysSurviveASave) {
    WriteWholeFile(Path(),
                   "; hand-written note\n"
                   "[Others]\n"
                   "RunCounter=10\n"
                   "FutureOption=keep\n"
                   "this line means nothing\n"
                   "[Plugins]\n"
                   "x=1\n");
    {
        CSettings s(Path());
        s.SetString(item::DateSep, ".");
        s.SaveAll();
    }
    const std::string text = ReadWholeFile(Path());
    // Searching backwards from position 0 can match only at the very start, so this compares the
    // beginning of the file. Only RunCounter has changed there, from 10 to 11.
    EXPECT_EQ(text.rfind("; hand-written note\n[Others]\nRunCounter=11\nFutureOption=keep\n"
                         "this line means nothing\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("[Plugins]\nx=1\n"), std::string::npos);
    EXPECT_EQ(Stored("Others", "DateSep"), ".");
}

// A flag is the lowest bit of the stored number and not "anything but zero". So 3 gives 1, 2 gives
// 0, and -1, with all its bits set, gives 1.
TEST_F(SettingsTest, FlagsKeepBitZeroOnly) {
    WriteWholeFile(Path(), "[Others]\nQuickConvMode=3\nUseToolTips=2\nCheckFreeSpace=-1\n");
    CSettings s(Path());
    EXPECT_EQ(Int(s, item::QuickConvMode), 1);
    EXPECT_EQ(Int(s, item::UseToolTips), 0);
    EXPECT_EQ(Int(s, item::CheckFreeSpace), 1);
    // The same masking applies to values set in memory: 6 is binary 110 and becomes 0, and 7 is
    // binary 111 and becomes 1.
    EXPECT_EQ(s.SetInt(item::AskForOverwrite, 6), 0);
    EXPECT_EQ(Int(s, item::AskForOverwrite), 0);
    s.SetInt(item::EnableOscilloscope, 7);
    s.SaveAll();
    // The masked value is what gets saved, so the 3 in the file has turned into 1.
    EXPECT_EQ(Stored("Others", "QuickConvMode"), "1");
    EXPECT_EQ(Stored("Others", "UseToolTips"), "0");
    EXPECT_EQ(Stored("Others", "EnableOscilloscope"), "1");
}

// Separates two steps of loading. The text is first turned into a number, and that number is then
// checked against the item's range, with the default replacing what falls outside. An item without
// a range keeps whatever number was read.
TEST_F(SettingsTest, NumbersOutsideTheOptionsRangesReadAsTheirDefaults) {
    WriteWholeFile(Path(),
                   "[Priority]\nProcess=7\nRecordingThread=-1\nConversionThread=2\n"
                   "UserIntThread=junk\n"
                   "[Others]\nTotalBuffTime=abc\nBeReadyTime= 12x\nSplitSizeUnit=\n"
                   "ClosePeriod=99999999999\nViewTapewiseIn=-3\nRecordingSource=-5\n"
                   "RecordingDevice=-1\nSplitSizeValue=32767\nRunCounter=2147483647\n");
    CSettings s(Path());
    EXPECT_EQ(Int(s, item::Process), 1);
    EXPECT_EQ(Int(s, item::RecordingThread), 0);
    EXPECT_EQ(Int(s, item::UserIntThread), 0);
    EXPECT_EQ(Int(s, item::TotalBuffTime), 0) << "non-numeric reads as 0, not the default";
    // The leading blank is skipped and reading stops at the "x", which gives 12. That lies outside
    // the range, so the default 5 is used.
    EXPECT_EQ(Int(s, item::BeReadyTime), 5);
    EXPECT_EQ(Int(s, item::SplitSizeUnit), 0) << "empty reads as the default";
    // 99999999999 does not fit an int and is held at 2147483647, which is then out of range, so
    // the default 0 applies.
    EXPECT_EQ(Int(s, item::ClosePeriod), 0);
    EXPECT_EQ(Int(s, item::ViewTapewiseIn), 1);
    EXPECT_EQ(Int(s, item::RecordingDevice), -1) << "a device number has no fixed range";
    EXPECT_EQ(Int(s, item::RecordingSource), -5) << "carried as it is: it has no range";
    EXPECT_EQ(Int(s, item::SplitSizeValue), 32767) << "the range's end is inside it";
    // Adding one to 2147483647 would overflow, so at that value the start leaves the counter
    // alone.
    EXPECT_EQ(Int(s, item::RunCounter), 2147483647) << "the count stays at the top";
    struct Row {
        int item, stored, used;
    };
    // Only values rejected by the range check are recorded, with the number as parsed: 12 for "
    // 12x" and the clamped 2147483647 for ClosePeriod. Non-numeric and empty entries leave no
    // correction.
    const Row expected[] = {{item::Process, 7, 1},
                            {item::RecordingThread, -1, 0},
                            {item::ViewTapewiseIn, -3, 1},
                            {item::BeReadyTime, 12, 5},
                            {item::ClosePeriod, 2147483647, 0}};
    // The equal count together with a match for each row means there are no further corrections,
    // whatever their order.
    ASSERT_EQ(s.Corrections().size(), std::size(expected));
    for (const Row& row : expected) {
        bool found = false;
        for (const CSettings::Correction& c : s.Corrections())
            found = found || (c.item == row.item && c.stored == row.stored && c.used == row.used);
        EXPECT_TRUE(found) << CSettings::Key(row.item);
    }
    EXPECT_EQ(CSettings::Describe({item::TotalBuffTime, 200000, 5}),
              "The settings file holds TotalBuffTime=200000, outside 0 to 9; 5 is used instead.");
    // Set in memory, a value is kept as given; only the file is checked.
    s.SetInt(item::TotalBuffTime, 200000);
    EXPECT_EQ(Int(s, item::TotalBuffTime), 200000);

    // The priorities come from the corrected values: Process=7 has become 1, which is Normal,
    // while ConversionThread=2 was within its range and stays Highest.
    const PriorityChoice p = PrioritiesFromSettings(s);
    EXPECT_EQ(p.process, sync::ProcessClass::Normal);
    EXPECT_EQ(p.recordingThread, sync::ThreadPriority::Normal);
    EXPECT_EQ(p.conversionThread, sync::ThreadPriority::Highest);
    EXPECT_EQ(p.userInterfaceThread, sync::ThreadPriority::Normal);
}

// The same number means different things in the two columns: 0 is Normal for a thread but Idle for
// the process. Numbers outside 0 to 2 fall back to Normal in both.
TEST(Priorities, TableOfItemValues) {
    using sync::ProcessClass;
    using sync::ThreadPriority;
    const struct {
        int value;
        ThreadPriority thread;
        ProcessClass process;
    } rows[] = {{0, ThreadPriority::Normal, ProcessClass::Idle},
                {1, ThreadPriority::AboveNormal, ProcessClass::Normal},
                {2, ThreadPriority::Highest, ProcessClass::High},
                {3, ThreadPriority::Normal, ProcessClass::Normal},
                {-1, ThreadPriority::Normal, ProcessClass::Normal},
                {7, ThreadPriority::Normal, ProcessClass::Normal}};
    for (const auto& row : rows) {
        EXPECT_EQ(ThreadPriorityFromItemValue(row.value), row.thread) << row.value;
        EXPECT_EQ(ProcessClassFromItemValue(row.value), row.process) << row.value;
    }
}

// The limit holds on both ways in, loading from the file and SetString, and the longer text is
// shortened without an error code.
TEST_F(SettingsTest, TextsAreCutTo511Bytes) {
    WriteWholeFile(Path(), "[FileFormat]\nFileName=" + std::string(600, 'n') + "\n");
    CSettings s(Path());
    EXPECT_EQ(Text(s, item::FileName), std::string(511, 'n'));
    EXPECT_EQ(s.SetString(item::MixerPath, std::string(600, 'm')), 0);
    EXPECT_EQ(Text(s, item::MixerPath), std::string(511, 'm'));
}

TEST_F(SettingsTest, TheFormatRecordRoundTripsIn438Characters) {
    CSettings s(Path());
    const WAVEFORMATEX_EXT written = SampleFormat();
    EXPECT_EQ(s.WriteStruct(item::WaveFormatExt, &written, sizeof written), 0);
    const std::string stored = Stored("FileFormat", "WAVEFORMATEX_EXT");
    // Two hex digits per byte, so 438 characters stand for 219 bytes, a checksum included.
    ASSERT_EQ(stored.size(), 438u);
    // Fields are stored low byte first: the tag 0x0055 becomes 5500 and the channel count 2
    // becomes 0200.
    EXPECT_EQ(stored.substr(0, 8), "55000200");
    WAVEFORMATEX_EXT read;
    EXPECT_EQ(s.ReadStruct(item::WaveFormatExt, &read, sizeof read), 0);
    // Compares the whole record, including the part of extra beyond the 12 bytes in use.
    EXPECT_EQ(0, std::memcmp(&read, &written, sizeof read));
    EXPECT_EQ(s.SaveItem(item::WaveFormatExt), -1) << "no buffer outside a transfer";
    EXPECT_EQ(s.LoadAll(), 0);
    EXPECT_EQ(s.SaveAll(), 0);
    EXPECT_EQ(Stored("FileFormat", "WAVEFORMATEX_EXT"), stored) << "SaveAll leaves it alone";
}

// ReadStruct returns 0 even when the stored value is unusable, so the return code does not tell a
// caller whether a record was read. A caller has to fill the buffer with its own default first.
TEST_F(SettingsTest, ABadStoredRecordLeavesTheBufferUntouched) {
    const WAVEFORMATEX_EXT good = SampleFormat();
    std::string value;
    {
        CSettings s(Path());
        s.WriteStruct(item::WaveFormatExt, &good, sizeof good);
        value = Stored("FileFormat", "WAVEFORMATEX_EXT");
    }
    std::string wrongSum = value;
    // Swaps the last digit for another valid hex digit. Length and alphabet stay right, so only
    // the checksum can reject the value.
    wrongSum.back() = wrongSum.back() == '0' ? '1' : '0';
    std::string nonHex = value;
    nonHex[10] = 'G';
    // In order: one character short, one too many, a wrong checksum, a character that is no hex
    // digit, and an empty value.
    const std::string bad[] = {value.substr(0, 437), value + "0", wrongSum, nonHex, ""};
    for (const auto& stored : bad) {
        ASSERT_TRUE(ProfileFile(Path()).WriteText("FileFormat", "WAVEFORMATEX_EXT", stored));
        CSettings s(Path());
        WAVEFORMATEX_EXT buffer;
        // The fill pattern makes a partial write visible, for instance when decoding stops at the
        // bad character halfway through.
        std::memset(static_cast<void*>(&buffer), 0x33, sizeof buffer);
        EXPECT_EQ(s.ReadStruct(item::WaveFormatExt, &buffer, sizeof buffer), 0);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&buffer);
        for (std::size_t i = 0; i < sizeof buffer; ++i)
            ASSERT_EQ(bytes[i], 0x33) << "stored value of " << stored.size() << " characters";
    }
}

// The -1 results cover an item of another kind and numbers outside the table. The output arguments
// keep their earlier contents, and so do the settings checked at the end.
TEST_F(SettingsTest, WrongKindsAndNumbersFailAndChangeNothing) {
    CSettings s(Path());
    int value = 77;
    std::string text = "keep";
    std::uint8_t buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(s.GetInt(item::FileName, value), -1);
    EXPECT_EQ(s.GetInt(item::WaveFormatExt, value), -1);
    EXPECT_EQ(s.GetInt(32, value), -1);
    EXPECT_EQ(s.GetInt(-1, value), -1);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(s.SetInt(item::DateSep, 1), -1);
    EXPECT_EQ(s.SetInt(32, 1), -1);
    EXPECT_EQ(s.GetString(item::Process, text), -1);
    EXPECT_EQ(s.GetString(32, text), -1);
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(s.SetString(item::RunCounter, "5"), -1);
    EXPECT_EQ(s.ReadStruct(item::FileName, buffer, sizeof buffer), -1);
    EXPECT_EQ(s.WriteStruct(item::Process, buffer, sizeof buffer), -1);
    EXPECT_EQ(s.ReadStruct(32, buffer, sizeof buffer), -1);
    EXPECT_EQ(s.SaveItem(32), -1);
    EXPECT_EQ(s.SaveItem(-5), -1);
    EXPECT_EQ(Text(s, item::DateSep), "-");
    EXPECT_EQ(Int(s, item::RunCounter), 1);
}

// Failed writes are not reported: saving still returns 0 and the object goes on working from
// memory. The counter is raised in memory too, although it could not be stored.
TEST_F(SettingsTest, AFileThatCannotBeWrittenChangesNothingInMemory) {
    const std::string path = dir_.File("missing-folder/Tapewise.ini");
    CSettings s(path);
    EXPECT_EQ(Int(s, item::RunCounter), 1);
    EXPECT_EQ(s.SetString(item::FileName, "kept.wav"), 0);
    EXPECT_EQ(s.SaveItem(item::FileName), 0);
    EXPECT_EQ(s.SaveAll(), 0);
    const WAVEFORMATEX_EXT format = SampleFormat();
    EXPECT_EQ(s.WriteStruct(item::WaveFormatExt, &format, sizeof format), 0);
    EXPECT_EQ(Text(s, item::FileName), "kept.wav");
    // The missing parent folder is not created as a side effect of writing.
    EXPECT_FALSE(std::filesystem::exists(dir_.File("missing-folder")));

    auto memory = std::make_unique<MemoryProfile>();
    // Has to be set before the move, because the CSettings constructor already writes the run
    // counter.
    memory->FailWrites(true);
    CSettings inMemory(std::move(memory));
    EXPECT_EQ(Int(inMemory, item::RunCounter), 1);
    EXPECT_EQ(inMemory.SaveAll(), 0);
}

TEST_F(SettingsTest, CarriedItemsAreWrittenBackUnchanged) {
    WriteWholeFile(Path(), "[Others]\nRecordingSource=3\n[FileFormat]\nInpFileName=c:\\in.wav\n");
    {
        CSettings s(Path());
        s.SaveAll();
    }
    EXPECT_EQ(Stored("Others", "RecordingSource"), "3");
    EXPECT_EQ(Stored("FileFormat", "InpFileName"), "c:\\in.wav");
}

// Written as it stands, the text would add a second [Others] section with RunCounter=100. The
// whole item is left out of the file instead, and the other items are still saved.
TEST_F(SettingsTest, ATextThatWouldBreakTheFileIsNotWritten) {
    CSettings s(Path());
    s.SetString(item::FileName, "take.wav\n[Others]\nRunCounter=100");
    s.SaveAll();
    EXPECT_EQ(Stored("Others", "RunCounter"), "1");
    EXPECT_EQ(Stored("FileFormat", "FileName"), "<missing>");
    CSettings again(Path());
    // The next start counts on from the 1 that was stored, not from the injected 100.
    EXPECT_EQ(Int(again, item::RunCounter), 2);
}

}  // namespace
