/*
 * Checks the service that holds the recording's output format and derives the capture format from
 * it, with a scripted chooser in place of the codec windows. An output record goes in first,
 * SuggestCaptureFormat fills the capture format from it, and ChooserSetup hands that capture
 * format back to the service. Driver lookup, the realtime query and opening a stream build on this
 * state and also on the answers of the converter queries. Failures are judged by the return value
 * together with the report log, because some calls must fail without a report. The last two tests
 * cover the details text and the record helpers without the service.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/COutputFormat.h"
#include "formats/DriverDetailsText.h"
#include "formats/WaveFormatRecord.h"
#include "platform/codec/CodecManager.h"
#include "platform/codec/CodecResult.h"
#include "platform/codec/NamedFormats.h"
#include "platform/profile/HexRecord.h"
#include "platform/profile/ProfileFile.h"
#include "resources/StringIds.h"
#include "tests/formats/FormatsTestSupport.h"
#include "tests/support/TempDir.h"

namespace tw {
namespace {

using codec::FormatRecord;
using test::Report;

// An avgBytes of 0 accepts any byte rate, and the first match in the codec's own order wins. Pass
// the byte rate for tags that list several rates at one sample rate, as the MP3 tests do.
FormatRecord Find(std::uint16_t tag, std::uint32_t rate, std::uint16_t channels,
                  std::uint32_t avgBytes = 0) {
    for (const auto& r : codec::CodecManager::Instance().Formats(tag)) {
        const auto f = r.Fields();
        if (f.sampleRate == rate && f.channels == channels &&
            (avgBytes == 0 || f.avgBytesPerSec == avgBytes))
            return r;
    }
    // ADD_FAILURE does not stop the test, so the caller goes on with an empty record and later
    // checks may fail as well.
    ADD_FAILURE() << "no format";
    return {};
}

// The service is given pointers into dialogs and log, so both are declared before it: they are
// built first and destroyed last.
class OutputFormatTest : public ::testing::Test {
protected:
    OutputFormatTest() : service(&dialogs, log.Reporter()) {
        service.SetNamedFormatsPath(dir.File("formats.ini"));
        // Both lambdas read the fixture's fields at the time of each call, so a test changes the
        // engine's state by assigning engineRuns or recordingDriver, without installing the
        // queries again.
        service.SetConverterQueries(
            {[this] { return engineRuns; }, [this] { return recordingDriver; }});
    }
    // An engine with a capture format derived from `output`.
    void Ready(const FormatRecord& output) {
        // The order matters: the suggestion works from the output record, and ChooserSetup must
        // receive the capture format the suggestion has just filled. A failed ASSERT leaves only
        // this helper, with engineRuns not yet set, and the calling test continues.
        service.OutputFormat() = ToOutputFormat(output);
        ASSERT_EQ(service.SuggestCaptureFormat(capture), 0);
        service.ChooserSetup(capture);
        engineRuns = true;
    }

    test::TempDir dir;
    test::ScriptedCodecDialogs dialogs;
    test::ReportLog log;
    COutputFormat service;
    WAVEFORMATEX capture{};
    // What the conversion worker tells: it runs; the driver of its recording's stream.
    bool engineRuns = false;
    // With -1 there is no recording stream to ask, and the driver is looked up from the formats
    // instead.
    int recordingDriver = -1;
};

TEST_F(OutputFormatTest, ChoosingPcmGivesCbSizeZeroAndAZeroTail) {
    dialogs.choose = [](codec::FormatChooseRequest& r) {
        r.format = codec::MakePcmRecord(22050, 1, 8);
        // Byte 16 is the low byte of cbSize. The claimed 7 extra bytes agree with byteCount, 18 +
        // 7 = 25, so the record is consistent and only its PCM tag calls for clearing the tail.
        r.format.bytes[16] = 7;  // what a careless chooser might leave
        r.format.byteCount = 25;
        std::fill(r.format.bytes.begin() + 18, r.format.bytes.end(), 0xEE);
        r.name = "Radio quality";
        return codec::kOk;
    };
    ASSERT_EQ(service.RunFormatChooser(capture), 0);
    EXPECT_EQ(service.OutputFormat().format.wFormatTag, 1);
    EXPECT_EQ(service.OutputFormat().format.cbSize, 0);
    EXPECT_TRUE(std::all_of(std::begin(service.OutputFormat().extra),
                            std::end(service.OutputFormat().extra), [](auto b) { return b == 0; }));
    EXPECT_STREQ(service.GetFormatName(), "Radio quality");
    EXPECT_EQ(capture.wFormatTag, 1);
    EXPECT_EQ(capture.nSamplesPerSec, 22050u);
    EXPECT_EQ(capture.wBitsPerSample, 8);
    // The capture format is checked too, since the stray cbSize must not travel on from the chosen
    // record.
    EXPECT_EQ(capture.cbSize, 0);
    EXPECT_TRUE(log.reports.empty());
}

TEST_F(OutputFormatTest, ChoosingMp3DerivesSixteenBitCapture) {
    const FormatRecord mp3 = Find(0x55, 22050, 2, 8000);
    dialogs.choose = [&](codec::FormatChooseRequest& r) {
        r.format = mp3;
        r.name.clear();
        return codec::kOk;
    };
    ASSERT_EQ(service.RunFormatChooser(capture), 0);
    // Only the first byteCount bytes are compared, since the codec's record ends there while the
    // service's record has a fixed size.
    EXPECT_EQ(0, std::memcmp(&service.OutputFormat(), mp3.bytes.data(), mp3.byteCount));
    EXPECT_EQ(capture.wBitsPerSample, 16);
    EXPECT_EQ(capture.nChannels, 2);
    EXPECT_EQ(capture.nSamplesPerSec, 22050u);
    // Two channels of 16 bits make a block of 4 bytes, and 22050 blocks a second give 88200 bytes
    // a second.
    EXPECT_EQ(capture.nBlockAlign, 4);
    EXPECT_EQ(capture.nAvgBytesPerSec, 88200u);
}

TEST_F(OutputFormatTest, CancelChangesNothingAndReportsNothing) {
    service.OutputFormat() = ToOutputFormat(Find(0x11, 8000, 1));
    const WAVEFORMATEX_EXT before = service.OutputFormat();
    service.SetFormatName("kept");
    // No choose function is set, so the scripted window answers kErrCanceled. The caller gets the
    // same -1 as for an error; only the empty log tells the two apart.
    EXPECT_EQ(service.RunFormatChooser(capture), -1);
    EXPECT_EQ(0, std::memcmp(&before, &service.OutputFormat(), sizeof before));
    EXPECT_STREQ(service.GetFormatName(), "kept");
    EXPECT_TRUE(log.reports.empty());
}

TEST_F(OutputFormatTest, AFailingChooserIsReportedUnderItsOperation) {
    dialogs.choose = [](codec::FormatChooseRequest&) { return codec::kErrNoDriver; };
    EXPECT_EQ(service.RunFormatChooser(capture), -1);
    ASSERT_EQ(log.reports.size(), 1u);
    // The report pairs the operation id 1501 with the chooser's own error code, 6, so the code
    // passes through unchanged.
    EXPECT_EQ(log.reports[0], (Report{ConvertErrorKind::Codec, 1501, 6, {}}));
}

// A name takes precedence over the record as the starting point: with "My format" set,
// startAtFormat stays false even though a record is there. With neither, the chooser has no
// starting point. onlyRecordable is the opposite of the show-all setting.
TEST_F(OutputFormatTest, ChooserStartsAtTheNameOrTheRecordAndListsWhatWasAsked) {
    struct Case {
        const char* name;
        bool haveFormat;
        int showAll;
        bool startAtFormat;
        bool onlyRecordable;
    } cases[] = {
        {"", true, 1, true, false},
        {"My format", true, 1, false, false},
        {"", false, 0, false, true},
        {"My format", false, 0, false, true},
    };
    // The predicate takes a WAVEFORMATEX while the chooser passes codec records, so the two
    // canRecord checks below also cover the conversion between them.
    service.SetCanRecord([](const WAVEFORMATEX& c) { return c.nSamplesPerSec == 8000; });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.haveFormat ? " with format" : " without"));
        service.OutputFormat() =
            c.haveFormat ? ToOutputFormat(Find(6, 8000, 1)) : WAVEFORMATEX_EXT{};
        service.SetFormatName(c.name);
        service.SetShowAllFormats(c.showAll);
        ASSERT_EQ(service.ChooserSetup(capture), 0);
        EXPECT_EQ(0, std::memcmp(&service.CaptureFormat(), &capture, sizeof capture))
            << "the services keep a copy of the capture format";
        EXPECT_EQ(service.Chooser().startAtFormat, c.startAtFormat);
        EXPECT_EQ(service.Chooser().name, c.name);
        EXPECT_EQ(service.Chooser().onlyRecordable, c.onlyRecordable);
        ASSERT_TRUE(service.Chooser().canRecord);
        EXPECT_TRUE(service.Chooser().canRecord(codec::MakePcmRecord(8000, 1, 16)));
        EXPECT_FALSE(service.Chooser().canRecord(codec::MakePcmRecord(44100, 1, 16)));
    }
}

// The rows fit a limit of one call plus one retry per codec, with at least 1 and at most 15
// retries. No codecs give 1 + 1 = 2 calls, 3 codecs give 1 + 3 = 4, and 20 codecs give 1 + 15 =
// 16. Each pair of rows has the last permitted call succeed, then fail.
TEST_F(OutputFormatTest, SuggestionRetriesWhileThereIsNoDriver) {
    struct Case {
        int codecCount;
        int noDriverAnswers;
        bool succeeds;
        int calls;
    } cases[] = {
        {0, 1, true, 2},  {0, 2, false, 2},   {3, 3, true, 4},
        {3, 4, false, 4}, {20, 15, true, 16}, {20, 16, false, 16},
    };
    service.OutputFormat() = ToOutputFormat(Find(0x31, 8000, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.codecCount) + " codecs, " +
                     std::to_string(c.noDriverAnswers) + " answers of no driver");
        int calls = 0;
        COutputFormat::CodecCalls calls_;
        calls_.suggest = [&](std::span<const std::uint8_t> out, FormatRecord& cap) {
            ++calls;
            // Once the set number of refusals is used up, the real codec manager answers, so a
            // success also yields a genuine capture format.
            if (calls <= c.noDriverAnswers) return codec::kErrNoDriver;
            return codec::CodecManager::Instance().Suggest(out, cap);
        };
        calls_.codecCount = [&] { return c.codecCount; };
        service.SetCodecCalls(calls_);
        // The log is shared by all rows; without clearing it, a failing row would count the
        // reports of earlier ones.
        log.reports.clear();
        EXPECT_EQ(service.SuggestCaptureFormat(capture), c.succeeds ? 0 : -1);
        EXPECT_EQ(calls, c.calls);
        if (c.succeeds) {
            EXPECT_TRUE(log.reports.empty());
            EXPECT_EQ(capture.nSamplesPerSec, 8000u);
        } else {
            ASSERT_EQ(log.reports.size(), 1u);
            // However many calls were refused, there is one report, made after the last retry.
            EXPECT_EQ(log.reports[0], (Report{ConvertErrorKind::Codec, 1508, 6, {}}));
        }
    }
}

TEST_F(OutputFormatTest, FormatTextsNameTheTagAndDescribeTheFormat) {
    service.OutputFormat() = ToOutputFormat(Find(0x55, 44100, 2, 16000));
    std::string details, tagName;
    ASSERT_EQ(service.GetFormatTexts(details, tagName), 0);
    EXPECT_EQ(tagName, "MPEG Layer-3");
    // The bit rate comes from the byte rate: 16000 bytes a second times 8 is 128 kBit/s.
    EXPECT_EQ(details, "128 kBit/s, 44,100 Hz, Stereo");

    // An unknown tag fails at the tag lookup, reported under 1509. A known tag with an impossible
    // block size gets past that step and fails at the format description, reported under 1510.
    service.OutputFormat().format.wFormatTag = 0x1234;
    EXPECT_EQ(service.GetFormatTexts(details, tagName), -1);
    // The record is loaded afresh so that the block size is the only thing wrong with it.
    service.OutputFormat() = ToOutputFormat(Find(0x55, 44100, 2, 16000));
    service.OutputFormat().format.nBlockAlign = 0;
    EXPECT_EQ(service.GetFormatTexts(details, tagName), -1);
    ASSERT_EQ(log.reports.size(), 2u);
    EXPECT_EQ(log.reports[0], (Report{ConvertErrorKind::Codec, 1509, 512, {}}));
    EXPECT_EQ(log.reports[1], (Report{ConvertErrorKind::Codec, 1510, 11, {}}));
}

TEST_F(OutputFormatTest, RealtimeQueryNeedsTheEngineAndAPossibleConversion) {
    EXPECT_EQ(service.QueryRealtime(), -1) << "no engine, no formats";
    EXPECT_EQ(service.IsCaptureFormatValid(), -1);
    Ready(Find(0x11, 44100, 2));
    EXPECT_EQ(service.IsCaptureFormatValid(), 0);
    EXPECT_EQ(service.QueryRealtime(), 0);
    // The formats stay valid here; the engine's answer alone turns the result to -1.
    engineRuns = false;
    EXPECT_EQ(service.QueryRealtime(), -1) << "engine not built yet";
    engineRuns = true;
    // Only the output record is replaced. The service still holds the capture format from Ready,
    // so the query has to judge the new pair and cannot rely on an earlier result.
    service.OutputFormat() = ToOutputFormat(Find(0x31, 8000, 1));
    service.OutputFormat().format.nSamplesPerSec = 44100;  // GSM at 44,100 Hz
    EXPECT_EQ(service.QueryRealtime(), -1);
    EXPECT_TRUE(log.reports.empty()) << "the query reports nothing";
}

TEST_F(OutputFormatTest, FormatNameKeepsAtMost127Characters) {
    const std::string longName(300, 'x');
    service.SetFormatName(longName);
    EXPECT_EQ(std::strlen(service.GetFormatName()), 127u);
    // A shorter name after a long one shows that nothing of the longer text is left behind.
    service.SetFormatName("Phone quality");
    EXPECT_STREQ(service.GetFormatName(), "Phone quality");
}

TEST_F(OutputFormatTest, NamedFormatsAreReadAsStoredAndRefusedWhenTooLongOrUnusable) {
    codec::NamedFormats named(dir.File("formats.ini"));
    const FormatRecord ima = Find(0x11, 22050, 1);
    ASSERT_TRUE(named.Save("Speech", ima));
    ProfileFile file(dir.File("formats.ini"));
    // The 18-byte header and 200 extra bytes make 218, so 219 is the smallest length that is too
    // long. The data starts with a valid record, which leaves the length as the only reason to
    // refuse it.
    std::vector<std::uint8_t> tooLong(219, 0);
    std::memcpy(tooLong.data(), ima.bytes.data(), ima.byteCount);
    ASSERT_TRUE(file.WriteText("WaveFormats", "Too long", EncodeHexRecord(tooLong.data(), 219)));
    FormatRecord broken = ima;
    broken.bytes[16] = 201;  // cbSize above 200
    ASSERT_TRUE(file.WriteText("WaveFormats", "Broken",
                               EncodeHexRecord(broken.bytes.data(), kWaveFormatExtSize)));

    WAVEFORMATEX_EXT record;
    // The fill pattern makes any byte written past the stored data visible.
    std::memset(static_cast<void*>(&record), 0x5A, sizeof record);
    ASSERT_EQ(service.ReadNamedFormat("speech", record), 0) << "names match in any case";
    EXPECT_EQ(0, std::memcmp(&record, ima.bytes.data(), ima.byteCount));
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(&record)[ima.byteCount], 0x5A)
        << "bytes after the stored data keep their contents";

    // The record starts at zero, and its tag is checked after the four refusals to show that none
    // of them wrote a format into it.
    WAVEFORMATEX_EXT untouched{};
    EXPECT_EQ(service.ReadNamedFormat("Too long", untouched), -1);
    EXPECT_EQ(service.ReadNamedFormat("Broken", untouched), -1);
    EXPECT_EQ(service.ReadNamedFormat("Nobody", untouched), -1);
    EXPECT_EQ(service.ReadNamedFormat("Speech", untouched, 10), -1) << "does not fit";
    EXPECT_EQ(untouched.format.wFormatTag, 0);

    // This name was not saved by the test, yet it can be read, so some formats exist from the
    // start. Removing it also lasts: the next read fails and does not bring it back.
    ASSERT_EQ(service.ReadNamedFormat("CD quality", untouched), 0);
    EXPECT_EQ(untouched.format.nSamplesPerSec, 44100u);
    EXPECT_EQ(untouched.format.wBitsPerSample, 16);
    EXPECT_EQ(untouched.format.nChannels, 2);
    ASSERT_TRUE(named.Remove("CD quality"));
    EXPECT_EQ(service.ReadNamedFormat("CD quality", untouched), -1);
    const auto names = named.Names();
    // The unusable entries "Too long" and "Broken" are left out of the list although they are in
    // the file.
    EXPECT_EQ(names, (std::vector<std::string>{"Radio quality", "Phone quality", "Speech"}));
}

TEST_F(OutputFormatTest, StartUpTakesTheCommandLineNameElseTheStoredFormat) {
    codec::NamedFormats named(dir.File("formats.ini"));
    const FormatRecord gsm = Find(0x31, 8000, 1);
    ASSERT_TRUE(named.Save("Voice", gsm));
    const WAVEFORMATEX_EXT stored = ToOutputFormat(Find(0x55, 44100, 2, 16000));
    // The stored record is passed by pointer; the copy shows that loading another format does not
    // write through it.
    const WAVEFORMATEX_EXT storedCopy = stored;

    ASSERT_EQ(service.LoadStartupFormat("Voice", &stored, "Stored name"), 0);
    EXPECT_EQ(service.OutputFormat().format.wFormatTag, 0x31);
    EXPECT_STREQ(service.GetFormatName(), "Voice");
    EXPECT_EQ(0, std::memcmp(&stored, &storedCopy, sizeof stored));

    COutputFormat other(&dialogs, log.Reporter());
    other.SetNamedFormatsPath(dir.File("formats.ini"));
    // An unknown name on the command line is not an error: the stored record and its stored name
    // are used, and nothing is reported.
    ASSERT_EQ(other.LoadStartupFormat("Missing", &stored, "Stored name"), 0);
    EXPECT_EQ(other.OutputFormat().format.wFormatTag, 0x55);
    EXPECT_STREQ(other.GetFormatName(), "Stored name");

    COutputFormat empty(&dialogs, log.Reporter());
    empty.SetNamedFormatsPath(dir.File("formats.ini"));
    // With no name and no stored record there is nothing to start with. The -1 tells the caller
    // so, again without a report.
    EXPECT_EQ(empty.LoadStartupFormat("", nullptr, ""), -1);
    EXPECT_TRUE(log.reports.empty());
}

// Converts 2 s of a tone through a stream the service opens.
std::vector<std::uint8_t> Encode(COutputFormat& service) {
    std::unique_ptr<codec::CodecStream> stream;
    EXPECT_EQ(service.OpenStream(stream, false, true), 0);
    if (!stream) return {};
    const WAVEFORMATEX& c = service.CaptureFormat();
    // Twice the byte rate is 2 s of sound. The loop below writes 16-bit samples, low byte first,
    // so the capture format must be 16-bit PCM.
    std::vector<std::uint8_t> input(2 * c.nAvgBytesPerSec);
    for (std::size_t i = 0; i < input.size() / 2; ++i) {
        const auto s = static_cast<std::int16_t>(8000 * std::sin(i * 0.05));
        input[2 * i] = std::uint8_t(s);
        input[2 * i + 1] = std::uint8_t(s >> 8);
    }
    std::vector<std::uint8_t> out(stream->MaxOutputBytes(input.size()));
    std::size_t used = 0, produced = 0;
    // All the input goes in with one call, so the flag for the end is set at once and the codec
    // also delivers what it holds back. The buffer is sized by MaxOutputBytes for exactly this
    // input.
    EXPECT_EQ(stream->Convert(input.data(), input.size(), out.data(), out.size(),
                              codec::kConvertBlockAlign | codec::kConvertEnd, used, produced),
              codec::kOk);
    // Cut to the bytes produced, so that comparing two results does not include unused buffer
    // space.
    out.resize(produced);
    return out;
}

TEST_F(OutputFormatTest, TheStoredRecordOpensTheSameStream) {
    Ready(Find(0x55, 32000, 1, 6000));
    // The whole fixed-size record is stored, including the zero tail, so a plain memcmp can prove
    // the round trip.
    const std::string stored =
        EncodeHexRecord(&service.OutputFormat(), sizeof service.OutputFormat());
    COutputFormat restored(&dialogs, log.Reporter());
    ASSERT_TRUE(DecodeHexRecord(stored, &restored.OutputFormat(), sizeof restored.OutputFormat()));
    EXPECT_EQ(0, std::memcmp(&restored.OutputFormat(), &service.OutputFormat(),
                             sizeof service.OutputFormat()));
    WAVEFORMATEX restoredCapture{};
    ASSERT_EQ(restored.SuggestCaptureFormat(restoredCapture), 0);
    restored.ChooserSetup(restoredCapture);
    // The second query is left empty, so this service has no recording stream to ask and finds the
    // driver from its formats.
    restored.SetConverterQueries({[] { return true; }, {}});
    EXPECT_EQ(0, std::memcmp(&restoredCapture, &capture, sizeof capture));
    int a = 0, b = 0;
    ASSERT_EQ(service.GetDriverId(a, true), 0);
    ASSERT_EQ(restored.GetDriverId(b, true), 0);
    EXPECT_EQ(a, b);
    const auto first = Encode(service);
    EXPECT_FALSE(first.empty());
    // Equal bytes are the strongest sign that the restored record selects the same encoder with
    // the same settings.
    EXPECT_TRUE(first == Encode(restored));
}

// A record stored by an older build (its byte rate and samples per block worked out another
// way) is taken with the encoder's derived fields, so the file's header is the encoder's; a
// record that cannot be recorded gives one report that names it.
TEST_F(OutputFormatTest, AStoredRecordGetsTheEncodersDerivedFieldsOrOneReportNamingIt) {
    const FormatRecord listed = Find(2, 22050, 2);  // Microsoft ADPCM
    FormatRecord older = listed;
    older.bytes[8] ^= 0x01;   // nAvgBytesPerSec
    older.bytes[18] ^= 0x04;  // samples per block
    service.OutputFormat() = ToOutputFormat(older);
    ASSERT_EQ(service.SuggestCaptureFormat(capture), 0);
    // SuggestCaptureFormat also writes to the output record: the two altered fields are back to
    // the encoder's values, not merely tolerated.
    EXPECT_TRUE(*ToCodecFormat(service.OutputFormat()) == listed);
    EXPECT_EQ(capture.nSamplesPerSec, 22050u);
    EXPECT_TRUE(log.reports.empty());

    FormatRecord odd = Find(0x55, 44100, 2, 16000);
    // 12500 is 0x30D4, stored low byte first as D4 30. Times 8 that is 100 kBit/s.
    odd.bytes[8] = 0xD4;  // 12500 B/s: 100 kBit/s, no MPEG rate
    odd.bytes[9] = 0x30;
    service.OutputFormat() = ToOutputFormat(odd);
    EXPECT_EQ(service.SuggestCaptureFormat(capture), -1);
    ASSERT_EQ(log.reports.size(), 1u);
    // The report is of kind Text, not Codec, because it carries a complete message with the
    // format's name. Only part of the text is matched, so the wording around it may change.
    EXPECT_EQ(log.reports[0].kind, ConvertErrorKind::Text);
    EXPECT_EQ(log.reports[0].operationId, kIdsAcmFormatSuggest);
    EXPECT_NE(log.reports[0].text.find("\"MPEG Layer-3, 100 kBit/s, 44,100 Hz, Stereo\" cannot be "
                                       "recorded"),
              std::string::npos)
        << log.reports[0].text;
}

TEST_F(OutputFormatTest, DriverLookupIsSilentWhenAskedAndNamesTheRecordingsDriver) {
    int id = 0;
    // Without an engine the lookup stays silent even when reporting is allowed; the log is empty
    // although the second argument is false.
    EXPECT_EQ(service.GetDriverId(id, false), -1) << "no engine yet";
    EXPECT_TRUE(log.reports.empty());

    Ready(Find(0x11, 44100, 2));
    ASSERT_EQ(service.GetDriverId(id, true), 0);
    codec::FormatTagDetails ima;
    ASSERT_EQ(codec::CodecManager::Instance().TagDetails(0x11, ima), codec::kOk);
    EXPECT_EQ(id, ima.driverId);

    std::unique_ptr<codec::CodecStream> recording;
    ASSERT_EQ(service.OpenStream(recording, false, true), 0);
    // From here on the query names the driver of an open stream. The output record is then
    // switched to MP3, and the lookup must still return the IMA driver, because the recording in
    // progress decides.
    recordingDriver = recording->DriverId();
    service.OutputFormat() = ToOutputFormat(Find(0x55, 44100, 2, 16000));
    ASSERT_EQ(service.GetDriverId(id, false), 0);
    EXPECT_EQ(id, ima.driverId) << "the recording's stream answers";
    recordingDriver = -1;

    service.OutputFormat() = ToOutputFormat(Find(0x31, 8000, 1));
    service.OutputFormat().format.nSamplesPerSec = 44100;
    // With true as the second argument the failure is only returned; the same call with false adds
    // the single report.
    EXPECT_EQ(service.GetDriverId(id, true), -1);
    EXPECT_TRUE(log.reports.empty());
    EXPECT_EQ(service.GetDriverId(id, false), -1);
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0], (Report{ConvertErrorKind::Codec, 1503, 512, {}}));
}

TEST_F(OutputFormatTest, OnlyDriversWithSettingsOfferConfiguration) {
    Ready(codec::MakePcmRecord(22050, 1, 16));
    // True only asks whether settings exist, and false opens the window. For PCM the question
    // gives -1, and the real call returns 0 without reaching the dialogs.
    EXPECT_EQ(service.ConfigureDriver(true), -1);
    EXPECT_EQ(service.ConfigureDriver(false), 0);
    EXPECT_EQ(dialogs.configureCalls, 0) << "nothing shown";
    EXPECT_EQ(service.DriverAbout(true), 0);
    EXPECT_EQ(service.DriverAbout(false), 0);
    // Two calls to DriverAbout but one window: the query form must not show anything.
    EXPECT_EQ(dialogs.aboutCalls, 1);

    Ready(Find(0x55, 44100, 2, 16000));
    EXPECT_EQ(service.ConfigureDriver(true), 0);
    // The 1 is configureResult from the scripted dialogs, handed back unchanged.
    EXPECT_EQ(service.ConfigureDriver(false), 1);
    EXPECT_EQ(dialogs.configureCalls, 1);
    codec::DriverDetails details;
    ASSERT_EQ(service.GetDriverDetails(details, true), 0);
    EXPECT_EQ(details.shortName, "libmp3lame");

    // This service has no dialogs, no converter queries and no formats, so asking for details must
    // fail quietly.
    COutputFormat noWindows(nullptr, log.Reporter());
    EXPECT_EQ(noWindows.GetDriverDetails(details, true), -1);
    EXPECT_TRUE(log.reports.empty());
}

TEST(DriverDetailsText, VersionLineThenTheTexts) {
    codec::DriverDetails d;
    // The top byte is the major version, the next byte the minor one and the low 16 bits the
    // build, so 0x04000000 reads as 4.0, build 0.
    d.version = 0x04000000;
    d.longName = "Long name";
    d.copyright = "Copyright";
    d.licensing = "Licensing";
    d.features = "Features";
    EXPECT_EQ(DriverDetailsText(d),
              "Version: 4.0 (Build 0)\r\nLong name\r\nCopyright\r\nLicensing\r\nFeatures");
    d.version = (59u << 24) | (37u << 16) | 100;
    // The version line is 26 characters long, and the texts after it are not compared again.
    EXPECT_EQ(DriverDetailsText(d).substr(0, 26), "Version: 59.37 (Build 100)");
}

TEST(WaveFormatRecord, NormalisingKeepsTheInvariants) {
    WAVEFORMATEX_EXT r{};
    r.format = MakePcmFormat(44100, 2, 16);
    // PCM has no extra data, so both the claimed 9 bytes and the filled tail must go, whatever
    // cbSize says.
    r.format.cbSize = 9;
    std::fill(std::begin(r.extra), std::end(r.extra), 0x11);
    NormaliseOutputFormat(r);
    EXPECT_EQ(r.format.cbSize, 0);
    EXPECT_TRUE(std::all_of(std::begin(r.extra), std::end(r.extra), [](auto b) { return b == 0; }));

    r.format.wFormatTag = 0x55;
    r.format.cbSize = 12;
    std::fill(std::begin(r.extra), std::end(r.extra), 0x22);
    NormaliseOutputFormat(r);
    // With cbSize 12 the codec owns extra[0] to extra[11]. Everything from index 12 on is cleared,
    // so equal formats are also equal byte for byte.
    EXPECT_EQ(r.extra[11], 0x22);
    EXPECT_EQ(r.extra[12], 0);
    EXPECT_EQ(r.extra[199], 0);
    EXPECT_TRUE(IsUsableFormat(r));
    r.format.nSamplesPerSec = 0;
    EXPECT_FALSE(IsUsableFormat(r));
    // A record that fails the usability check gives no codec record at all, so callers must test
    // the result before using it.
    EXPECT_FALSE(ToCodecFormat(r));
}

}  // namespace
}  // namespace tw
