/*
 * Checks the shared CodecManager against fixed expectations: the tags, drivers and formats it
 * lists, the text it gives a format and the PCM capture format it suggests. Most tests take
 * records from Manager().Formats(), flattened to plain values by FieldsOf or narrowed to one
 * record by FindFormat, and hand the record's View() back to the manager. The refusal tests start
 * from the bytes of a good record, spoil a field and expect a particular error code. The tests
 * only query the one Instance(), so none prepares anything for another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/codec/CodecManager.h"
#include "platform/codec/CodecResult.h"
#include "platform/codec/CodecStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace tw::codec {
namespace {

// The number of entries matters as well as the values: the ADPCM test expects two formats per
// rate, 18 in all, and the MP3 test derives its total from this list.
constexpr int kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

CodecManager& Manager() { return CodecManager::Instance(); }

std::vector<FormatFields> FieldsOf(std::uint16_t tag) {
    std::vector<FormatFields> out;
    for (const auto& r : Manager().Formats(tag)) out.push_back(r.Fields());
    return out;
}

struct TagName {
    std::uint16_t tag;
    const char* name;
};

// TagDetails() and Tags() must agree: each expected tag is looked up directly and then searched
// for in the full list.
TEST(CodecManager, OffersTheMainTagsUnderTheirNames) {
    const TagName expected[] = {
        {1, "PCM"},         {0x11, "IMA ADPCM"}, {2, "Microsoft ADPCM"}, {0x31, "GSM 6.10"},
        {6, "CCITT A-Law"}, {7, "CCITT u-Law"},  {0x55, "MPEG Layer-3"}, {0x50, "MPEG Layer-2"}};
    const auto tags = Manager().Tags();
    for (const TagName& e : expected) {
        SCOPED_TRACE(e.name);
        FormatTagDetails details;
        ASSERT_EQ(Manager().TagDetails(e.tag, details), kOk);
        EXPECT_EQ(details.name, e.name);
        EXPECT_GT(details.formatCount, 0u);
        EXPECT_TRUE(std::any_of(tags.begin(), tags.end(),
                                [&](const FormatTagDetails& t) { return t.tag == e.tag; }));
    }
    // insert() reports false for a value already in the set, so a tag listed twice fails here.
    std::set<std::uint16_t> seen;
    for (const auto& t : tags) EXPECT_TRUE(seen.insert(t.tag).second) << "one driver per tag";
}

TEST(CodecManager, PcmHasEightAndSixteenBitMonoAndStereoAtEveryRate) {
    const auto formats = FieldsOf(1);
    for (int rate : kRates)
        for (int bits : {8, 16})
            for (int ch : {1, 2}) {
                // The derived fields are checked along with the chosen ones. For 44,100 Hz, 16 bit
                // stereo the block align is 2 * 16 / 8 = 4 and the byte rate 44100 * 4 = 176400.
                const bool found = std::any_of(formats.begin(), formats.end(), [&](auto& f) {
                    return int(f.sampleRate) == rate && f.bitsPerSample == bits &&
                           f.channels == ch && f.extraBytes == 0 && f.blockAlign == ch * bits / 8 &&
                           f.avgBytesPerSec == std::uint32_t(rate) * f.blockAlign;
                });
                EXPECT_TRUE(found) << rate << " Hz " << bits << " bit " << ch << " ch";
            }
}

TEST(CodecManager, Mp3HasEveryRateAndBitRateLameAccepts) {
    const int mpeg1[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    const int mpeg2[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    const auto formats = FieldsOf(0x55);
    std::size_t expected = 0;
    for (int rate : kRates) {
        // Rates from 32,000 Hz up take the first table, the six lower ones the second. Both tables
        // need the same length, 14, because the reference binds to an array type that the two
        // branches must share.
        const auto& kbits = rate >= 32000 ? mpeg1 : mpeg2;
        for (int kbit : kbits)
            for (int ch : {1, 2}) {
                ++expected;
                // 1 kbit/s is 125 bytes per second, so 128 kbit/s is looked up as 16000.
                const bool found = std::any_of(formats.begin(), formats.end(), [&](auto& f) {
                    return int(f.sampleRate) == rate && f.channels == ch &&
                           f.avgBytesPerSec == std::uint32_t(kbit) * 125;
                });
                EXPECT_TRUE(found) << rate << " Hz " << kbit << " kbit/s " << ch << " ch";
            }
    }
    // Every combination was searched for above, so an equal count also rules out extra or repeated
    // entries: 9 rates * 14 bit rates * 2 channel counts = 252.
    EXPECT_EQ(formats.size(), expected);
}

TEST(CodecManager, AdpcmBlocksAre256BytesPerChannelTimesRateSteps) {
    for (std::uint16_t tag : {std::uint16_t(0x11), std::uint16_t(2)}) {
        const auto formats = FieldsOf(tag);
        ASSERT_EQ(formats.size(), std::size(kRates) * 2) << tag;
        // The division is in whole numbers: 44100 / 11025 = 4 gives 256 * 2 * 4 = 2048 bytes in
        // stereo, while 8000 / 11025 = 0 is raised to 1, giving 256 bytes in mono.
        for (const auto& f : formats)
            EXPECT_EQ(f.blockAlign,
                      256 * f.channels * std::max<std::uint32_t>(1, f.sampleRate / 11025))
                << tag << " " << f.sampleRate << " Hz " << f.channels << " ch";
    }
}

TEST(CodecManager, GsmIsEightKilohertzMonoOnly) {
    const auto formats = FieldsOf(0x31);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].sampleRate, 8000u);
    EXPECT_EQ(formats[0].channels, 1);
    EXPECT_EQ(formats[0].blockAlign, 65);
}

// Returns the first match; 0 for avgBytes or bits means that any value will do. A miss records a
// failure and returns an empty record, so the calling test runs on. ADD_FAILURE is used because
// the ASSERT macros need a function that returns void.
FormatRecord FindFormat(std::uint16_t tag, std::uint32_t rate, std::uint16_t channels,
                        std::uint32_t avgBytes = 0, std::uint16_t bits = 0) {
    for (const auto& r : Manager().Formats(tag)) {
        const auto f = r.Fields();
        if (f.sampleRate == rate && f.channels == channels &&
            (avgBytes == 0 || f.avgBytesPerSec == avgBytes) &&
            (bits == 0 || f.bitsPerSample == bits))
            return r;
    }
    ADD_FAILURE() << "no format " << tag << " " << rate << " " << channels;
    return {};
}

// Bit rates are shown in whole kilobits. IMA ADPCM at 11,025 Hz mono packs 505 samples into 256
// bytes, about 44.7 kbit/s, and has to appear as 45.
TEST(CodecManager, DescribesRateBitsChannelsAndBitRate) {
    struct Case {
        FormatRecord record;
        const char* text;
    } cases[] = {
        {FindFormat(1, 44100, 2, 0, 16), "44,100 Hz, 16 Bit, Stereo"},
        {FindFormat(1, 8000, 1, 0, 8), "8,000 Hz, 8 Bit, Mono"},
        {FindFormat(0x55, 44100, 2, 16000), "128 kBit/s, 44,100 Hz, Stereo"},
        {FindFormat(0x55, 8000, 1, 1000), "8 kBit/s, 8,000 Hz, Mono"},
        {FindFormat(0x31, 8000, 1), "13 kBit/s, 8,000 Hz, Mono"},
        {FindFormat(6, 8000, 1), "64 kBit/s, 8,000 Hz, 8 Bit, Mono"},
        {FindFormat(0x11, 11025, 1), "45 kBit/s, 11,025 Hz, 4 Bit, Mono"},
    };
    for (const Case& c : cases) {
        std::string text;
        ASSERT_EQ(Manager().Describe(c.record.View(), text), kOk) << c.text;
        EXPECT_EQ(text, c.text);
    }
}

TEST(CodecManager, EveryRecordItProducesLeadsBackToItsDriverAndCaptureFormat) {
    for (const auto& tag : Manager().Tags()) {
        for (const auto& record : Manager().Formats(tag.tag)) {
            const auto f = record.Fields();
            SCOPED_TRACE(tag.name + " " + std::to_string(f.sampleRate));
            EXPECT_LE(record.byteCount, kFormatRecordMax);
            // The unused tail of the fixed-size buffer has to be zero.
            EXPECT_TRUE(std::all_of(record.bytes.begin() + record.byteCount, record.bytes.end(),
                                    [](std::uint8_t b) { return b == 0; }));
            int driver = 0;
            ASSERT_EQ(Manager().FindDriver(record.View(), driver), kOk);
            EXPECT_EQ(driver, tag.driverId);
            // The suggestion may change only the encoding: rate and channels carry over. It is 16
            // bit except for PCM, which keeps its own width, so an 8 bit PCM record gets 8 bit
            // capture.
            FormatRecord capture;
            ASSERT_EQ(Manager().Suggest(record.View(), capture), kOk);
            const auto c = capture.Fields();
            EXPECT_EQ(c.tag, kTagPcm);
            EXPECT_EQ(c.sampleRate, f.sampleRate);
            EXPECT_EQ(c.channels, f.channels);
            EXPECT_EQ(c.bitsPerSample, tag.tag == kTagPcm ? f.bitsPerSample : 16);
            EXPECT_EQ(capture.byteCount, kFormatHeaderBytes);
        }
    }
}

TEST(CodecManager, FmtChunkOfKnownFormatsIsWhatAWavWriterWrites) {
    // MPEGLAYER3WAVEFORMAT: 12 extra bytes, wID 1; IMA ADPCM: samples per block.
    const FormatRecord mp3 = FindFormat(0x55, 44100, 2, 16000);
    EXPECT_EQ(mp3.Fields().extraBytes, 12);
    // The header takes 18 bytes, so index 18 is the low byte of the first extra field.
    EXPECT_EQ(mp3.bytes[18], 1);
    const FormatRecord ima = FindFormat(0x11, 44100, 2);
    ASSERT_EQ(ima.Fields().extraBytes, 2);
    const int samplesPerBlock = ima.bytes[18] | (ima.bytes[19] << 8);
    // Each channel spends 4 bytes of the block on its header, which holds one sample, and 4 bits
    // on each further sample: 2040 * 8 / 8 + 1 = 2041.
    EXPECT_EQ(samplesPerBlock, (2048 - 4 * 2) * 8 / (4 * 2) + 1);
    const FormatRecord pcm = FindFormat(1, 22050, 1, 0, 8);
    EXPECT_EQ(pcm.byteCount, 18u);
}

// By default this copies the whole buffer, not just byteCount bytes, so tests can write behind the
// header. A smaller total gives a truncated record; a larger one would read past the array.
std::vector<std::uint8_t> Bytes(const FormatRecord& r, std::size_t total = kFormatRecordMax) {
    std::vector<std::uint8_t> v(r.bytes.begin(), r.bytes.begin() + total);
    return v;
}

// Writes low byte first, as the record stores its fields; at + 1 must lie inside the vector.
void Set16(std::vector<std::uint8_t>& v, std::size_t at, std::uint16_t x) {
    v[at] = std::uint8_t(x);
    v[at + 1] = std::uint8_t(x >> 8);
}

TEST(FormatRecord, UnusableRecordsFromOutsideAreRefused) {
    const FormatRecord mp3 = FindFormat(0x55, 44100, 2, 16000);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Each change is made to a fresh copy of the valid MP3 record, so a case has one defect and a
    // refusal can be traced to it.
    auto with = [&](const char* what, auto change) {
        auto b = Bytes(mp3);
        change(b);
        cases.push_back({what, b});
    };
    with("cbSize above 200", [](auto& b) { Set16(b, 16, 201); });
    with("rate 0", [](auto& b) { b[4] = b[5] = b[6] = b[7] = 0; });
    with("no channels", [](auto& b) { Set16(b, 2, 0); });
    with("block align 0", [](auto& b) { Set16(b, 12, 0); });
    with("no tag", [](auto& b) { Set16(b, 0, 0); });
    // The record needs 18 + 12 = 30 bytes, so with 25 the extra bytes are cut short.
    cases.push_back({"cbSize beyond the bytes given", Bytes(mp3, 25)});
    cases.push_back({"shorter than a header", Bytes(mp3, 17)});
    auto pcm = Bytes(MakePcmRecord(44100, 2, 16));
    Set16(pcm, 14, 12);
    cases.push_back({"PCM with 12 bits", pcm});
    // Starts from a new record, or the 12 bits set above would cause the refusal instead of the
    // block align, which should be 4.
    pcm = Bytes(MakePcmRecord(44100, 2, 16));
    Set16(pcm, 12, 3);
    cases.push_back({"PCM with a wrong block align", pcm});

    // The source format is valid, so Open() can only object to the target.
    const auto capture = MakePcmRecord(44100, 2, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ParseFormat(c.bytes));
        std::string text;
        EXPECT_EQ(Manager().Describe(c.bytes, text), kErrInvalidParam);
        FormatRecord suggestion;
        EXPECT_EQ(Manager().Suggest(c.bytes, suggestion), kErrInvalidParam);
        std::unique_ptr<CodecStream> stream;
        EXPECT_EQ(CodecStream::Open(stream, capture.View(), c.bytes, StreamMode::Quality),
                  kErrInvalidParam);
    }
}

TEST(FormatRecord, PcmCarriesNoExtraBytesWhateverCbSizeSays) {
    auto bytes = Bytes(MakePcmRecord(22050, 1, 8));
    // The size field now claims bytes 18 to 47, and the marker at 20 lies among them. Reading has
    // to drop the claim and clear the marker.
    Set16(bytes, 16, 30);
    bytes[20] = 0x77;
    auto record = ReadFormatRecord(bytes);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->byteCount, 18u);
    EXPECT_EQ(record->Fields().extraBytes, 0);
    EXPECT_EQ(record->bytes[20], 0);
}

// The record is well formed and only its tag is unlisted, so the answer is kErrNotPossible, not
// the kErrInvalidParam given for malformed bytes.
TEST(CodecManager, UnknownTagsAreNotPossible) {
    auto bytes = Bytes(MakePcmRecord(44100, 2, 16));
    Set16(bytes, 0, 0x1234);
    std::string text;
    EXPECT_EQ(Manager().Describe(bytes, text), kErrNotPossible);
    int driver = 0;
    EXPECT_EQ(Manager().FindDriver(bytes, driver), kErrNotPossible);
    FormatRecord capture;
    EXPECT_EQ(Manager().Suggest(bytes, capture), kErrNotPossible);
    FormatTagDetails details;
    EXPECT_EQ(Manager().TagDetails(0x1234, details), kErrNotPossible);
    EXPECT_TRUE(Manager().Formats(0x1234).empty());
}

TEST(CodecManager, DriverDetailsCarryTheLibraryVersionAndTexts) {
    FormatTagDetails mp3;
    ASSERT_EQ(Manager().TagDetails(0x55, mp3), kOk);
    DriverDetails details;
    ASSERT_EQ(Manager().GetDriverDetails(mp3.driverId, details), kOk);
    // The expected version is asked of the library loaded at run time. The driver packs it with
    // the major number in the top byte and the minor in the next.
    const unsigned v = avcodec_version();
    EXPECT_EQ(details.version >> 24, AV_VERSION_MAJOR(v));
    EXPECT_EQ((details.version >> 16) & 0xFF, AV_VERSION_MINOR(v));
    EXPECT_NE(details.longName.find("MPEG Layer-3"), std::string::npos);
    EXPECT_NE(details.copyright.find("LAME"), std::string::npos);
    EXPECT_FALSE(details.licensing.empty());
    EXPECT_FALSE(details.features.empty());
    EXPECT_TRUE(details.hasSettings);
    // Zero and one past the driver count are the nearest ids outside the range.
    EXPECT_EQ(Manager().GetDriverDetails(0, details), kErrInvalidHandle);
    EXPECT_EQ(Manager().GetDriverDetails(Manager().DriverCount() + 1, details), kErrInvalidHandle);
}

}  // namespace
}  // namespace tw::codec
