/*
 * Encodes generated tones through CodecStream and checks the bytes against ffmpeg, a second
 * conversion or the input itself. A test picks an output format with Representative or Find, makes
 * a PCM capture format or asks Suggest for one, opens a stream and feeds it through
 * ConvertInPieces or a loop of its own. Those loops share a contract: Convert reports bytes used
 * and produced, the caller offers the rest again, and with kConvertEnd it calls on until nothing
 * more comes out. The injected fault and XDG_CONFIG_HOME outlast a stream, so the tests that set
 * them undo them at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>

#include "platform/codec/CodecManager.h"
#include "platform/codec/CodecResult.h"
#include "platform/codec/CodecStream.h"
#include "platform/codec/ConvertFaultInjection.h"
#include "tests/RequireTools.h"
#include "tests/platform/codec/CodecTestSupport.h"
#include "tests/support/TempDir.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace tw::codec {
namespace {

using namespace tw::codec::test;

CodecManager& Manager() { return CodecManager::Instance(); }

// The format a tag is tested with: 44,100 Hz stereo where there is one (else the highest
// rate, stereo first), at 128 kbit/s where there is a choice of rates, else the middle one.
FormatRecord Representative(std::uint16_t tag, std::uint16_t bits = 16) {
    auto formats = Manager().Formats(tag);
    // PCM is tested once per sample size, so the other size has to go before the scoring. For
    // other tags `bits` has no effect.
    if (tag == kTagPcm)
        std::erase_if(formats,
                      [&](const FormatRecord& r) { return r.Fields().bitsPerSample != bits; });
    // An empty record stands for "no such format"; the tests check byteCount before they use it.
    if (formats.empty()) return {};
    auto score = [](const FormatRecord& r) {
        // Tuples compare from the left: 44,100 Hz outweighs stereo, stereo outweighs a higher
        // rate, and the byte rate only breaks ties.
        const auto f = r.Fields();
        return std::make_tuple(f.sampleRate == 44100, f.channels == 2, f.sampleRate,
                               f.avgBytesPerSec == 16000);
    };
    const auto best = *std::max_element(formats.begin(), formats.end(),
                                        [&](auto& a, auto& b) { return score(a) < score(b); });
    // Among the formats of that rate and channel count, the 128 kbit/s one or the middle.
    std::vector<FormatRecord> same;
    for (const auto& r : formats)
        if (r.Fields().sampleRate == best.Fields().sampleRate &&
            r.Fields().channels == best.Fields().channels)
            same.push_back(r);
    for (const auto& r : same)
        if (r.Fields().avgBytesPerSec == 16000) return r;
    // `same` holds at least `best` itself, so the index is valid. With four rates it picks the
    // third, in the manager's order.
    return same[same.size() / 2];
}

struct RoundTripCase {
    std::uint16_t tag;
    std::uint16_t pcmBits;
    StreamMode mode;
    std::string label;
};

// GoogleTest calls this while it registers the tests, so the manager is asked for its tags before
// the first test runs. Each tag gives two cases, one per mode, and PCM four, as it runs with 16
// and with 8 bits.
std::vector<RoundTripCase> AllTags() {
    std::vector<RoundTripCase> out;
    for (const auto& t : Manager().Tags()) {
        for (StreamMode mode : {StreamMode::Fast, StreamMode::Quality}) {
            const char* m = mode == StreamMode::Fast ? "Fast" : "Quality";
            char label[64];
            // GoogleTest takes only letters, digits and underscores in a test name, and each name
            // once, hence forms such as Tag0055_Fast and Tag0001_8Bit_Fast.
            std::snprintf(label, sizeof label, "Tag%04X_%s", t.tag, m);
            out.push_back({t.tag, 16, mode, label});
            if (t.tag == kTagPcm) {
                std::snprintf(label, sizeof label, "Tag%04X_8Bit_%s", t.tag, m);
                out.push_back({t.tag, 8, mode, label});
            }
        }
    }
    return out;
}

// The codec name ffprobe must report; for the further tags that of the driver's encoder.
std::string ExpectedCodec(std::uint16_t tag, std::uint16_t bits) {
    static const std::map<std::uint16_t, std::string> known = {
        {0x11, "adpcm_ima_wav"}, {2, "adpcm_ms"}, {0x31, "gsm_ms"}, {6, "pcm_alaw"},
        {7, "pcm_mulaw"},        {0x55, "mp3"},   {0x50, "mp2"}};
    if (tag == kTagPcm) return bits == 8 ? "pcm_u8" : "pcm_s16le";
    if (auto it = known.find(tag); it != known.end()) return it->second;
    // A tag outside the table is traced to the encoder of its driver. The name is looked up by
    // codec id, because ffprobe reports the codec and not the encoder: for libmp3lame that would
    // be "mp3".
    FormatTagDetails details;
    Manager().TagDetails(tag, details);
    return avcodec_get_name(Manager().DriverEncoder(details.driverId)->id);
}

// Lowest acceptable signal-to-noise ratio of the decoded tone.
double MinimumSnrDb(std::uint16_t tag, std::uint16_t bits) {
    static const std::map<std::uint16_t, double> known = {
        {0x11, 30}, {2, 30}, {0x31, 20}, {6, 33}, {7, 33}, {0x55, 40}, {0x50, 20}};
    // A full-scale sine reaches about 6.02 dB per bit plus 1.76, so roughly 98 dB with 16 bits and
    // 50 dB with 8. The limits stay below that to leave room for level and rounding.
    if (tag == kTagPcm) return bits == 8 ? 40 : 85;
    if (auto it = known.find(tag); it != known.end()) return it->second;
    return 30;
}

// GoogleTest finds this overload by the argument's namespace and prints the label for a failed
// case, instead of the raw bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.label; }

class StreamRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(StreamRoundTrip, TenSecondsOfToneDecodeBackWithFfmpeg) {
    if (!HaveFfmpeg()) TW_SKIP_WITHOUT_TOOL("ffmpeg and ffprobe are needed");
    const RoundTripCase& c = GetParam();
    const FormatRecord output = Representative(c.tag, c.pcmBits);
    ASSERT_GT(output.byteCount, 0u);
    FormatRecord capture;
    // The tone is made in the format the manager suggests for this output, so its rate may differ
    // from the output's; all measuring below uses the capture rate.
    ASSERT_EQ(Manager().Suggest(output.View(), capture), kOk);
    const auto cf = capture.Fields();
    const double toneHz = 1000;
    const auto input = MakeTone(capture, 10.0, toneHz);

    std::unique_ptr<CodecStream> stream;
    ASSERT_EQ(CodecStream::Open(stream, capture.View(), output.View(), c.mode), kOk);
    // One second of sound per piece.
    const auto encoded = ConvertInPieces(*stream, input, cf.avgBytesPerSec);
    ASSERT_FALSE(encoded.empty());

    tw::test::TempDir dir;
    const std::string path = dir.File("tone.wav");
    WriteWav(path, output, encoded);
    const ProbeResult probe = Probe(path);
    ASSERT_TRUE(probe.ok) << "ffprobe could not read " << path;
    EXPECT_EQ(probe.codecName, ExpectedCodec(c.tag, c.pcmBits));
    EXPECT_EQ(probe.sampleRate, int(output.Fields().sampleRate));
    EXPECT_EQ(probe.channels, output.Fields().channels);

    const int rate = int(cf.sampleRate);
    std::vector<std::int16_t> decoded;
    ASSERT_TRUE(DecodeMono(path, rate, decoded));
    const double seconds = double(decoded.size()) / rate;
    // Encoders add a delay at the start and fill up their last block, so the length is only nearly
    // that of the input.
    EXPECT_NEAR(seconds, 10.0, 0.25);
    // The measurements below start at four seconds, away from the start and end of the encoding.
    // This check keeps them inside the buffer: at 8000 Hz they start at sample 32000 of more than
    // 48000.
    ASSERT_GT(decoded.size(), std::size_t(6 * rate));
    const std::size_t from = 4 * std::size_t(rate);
    EXPECT_NEAR(DominantFrequency(decoded, from, rate, rate), toneHz, 10);
    const double snr = SineSnrDb(decoded, from, rate, rate, toneHz);
    EXPECT_GE(snr, MinimumSnrDb(c.tag, c.pcmBits));
    // Goes into the test report, so that the distance to the limit can be read for passing cases
    // too.
    RecordProperty("snr_db", std::to_string(snr));
}

INSTANTIATE_TEST_SUITE_P(EveryTag, StreamRoundTrip, ::testing::ValuesIn(AllTags()),
                         [](const auto& info) { return info.param.label; });

// Whole-block consumption: any feeding gives the bytes of one piece.
struct PieceCase {
    const char* label;
    std::uint16_t tag;
    std::uint32_t rate;
    std::uint16_t channels;
    std::uint32_t avgBytes;  // 0: any
    FormatRecord capture;    // empty: the suggested one
};

void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.label; }

class WholeBlocks : public ::testing::TestWithParam<PieceCase> {};

// Returns the first match in the manager's order, or an empty record. A byte rate also tells PCM
// sample sizes apart: 48000 Hz stereo at 192000 bytes a second can only be 16 bits.
FormatRecord Find(std::uint16_t tag, std::uint32_t rate, std::uint16_t channels,
                  std::uint32_t avgBytes) {
    for (const auto& r : Manager().Formats(tag)) {
        const auto f = r.Fields();
        if (f.sampleRate == rate && f.channels == channels &&
            (avgBytes == 0 || f.avgBytesPerSec == avgBytes))
            return r;
    }
    return {};
}

// A stream may take only whole source blocks and must leave the rest to be offered again. If a
// piece boundary lost, repeated or padded any bytes, the output would differ from that of the
// single piece.
TEST_P(WholeBlocks, OddPiecesGiveTheSameBytesAsOnePiece) {
    const PieceCase& c = GetParam();
    const FormatRecord output = Find(c.tag, c.rate, c.channels, c.avgBytes);
    ASSERT_GT(output.byteCount, 0u);
    FormatRecord capture = c.capture;
    if (capture.byteCount == 0) {
        ASSERT_EQ(Manager().Suggest(output.View(), capture), kOk);
    }
    // 3.7 s, so that the end leaves a remainder of less than a block.
    const auto input = MakeTone(capture, 3.7, 440);
    // Each run opens a stream of its own, so nothing an earlier run left in an encoder can reach
    // the next one.
    auto convert = [&](std::size_t piece) {
        std::unique_ptr<CodecStream> stream;
        EXPECT_EQ(CodecStream::Open(stream, capture.View(), output.View(), StreamMode::Fast), kOk);
        return stream ? ConvertInPieces(*stream, input, piece) : std::vector<std::uint8_t>{};
    };
    // Opened only to learn the source block size, which the piece sizes below are built around.
    std::unique_ptr<CodecStream> probe;
    ASSERT_EQ(CodecStream::Open(probe, capture.View(), output.View(), StreamMode::Fast), kOk);
    const std::size_t block = probe->SourceBlockBytes();
    const auto whole = convert(input.size());
    ASSERT_FALSE(whole.empty());
    const std::size_t second = capture.Fields().avgBytesPerSec;
    // The sizes lie on purpose beside the natural borders: a single byte, one less and one more
    // than a block, and three bytes past a second. A block of one byte would make the second size
    // 0, which could never move the input on, so 1 takes its place.
    for (std::size_t piece :
         {std::size_t(1), block - 1 == 0 ? std::size_t(1) : block - 1, block + 1, second + 3}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        EXPECT_TRUE(convert(piece) == whole);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, WholeBlocks,
    ::testing::Values(PieceCase{"ImaAdpcm", 0x11, 44100, 2, 0, {}},
                      PieceCase{"MsAdpcm", 2, 22050, 1, 0, {}},
                      PieceCase{"Gsm", 0x31, 8000, 1, 0, {}},
                      PieceCase{"Mp3", 0x55, 44100, 2, 16000, {}},
                      PieceCase{"Mp2", 0x50, 32000, 1, 8000, {}},
                      PieceCase{"ALawFrom44100", 6, 8000, 1, 0, MakePcmRecord(44100, 2, 16)},
                      PieceCase{"Pcm8From16", 1, 22050, 1, 0, MakePcmRecord(22050, 2, 16)}),
    [](const auto& info) { return std::string(info.param.label); });

// At the captured rate and channels the samples go to the encoder without the resampler: the
// stream must give exactly the packets ffmpeg's own encoder gives for the same samples with
// the same settings (fast mode: no trellis, LAME's fastest level).
struct SameRateCase {
    const char* label;
    std::uint16_t tag;
    std::uint32_t rate;
    std::uint16_t channels;
    std::uint32_t avgBytes;   // 0: any
    const char* ffmpegCodec;  // with its options, "%d" the record's block align
};

void PrintTo(const SameRateCase& c, std::ostream* os) { *os << c.label; }

class SameRate : public ::testing::TestWithParam<SameRateCase> {};

TEST_P(SameRate, PacketsAreThoseOfFfmpegForTheSameSamples) {
    if (!HaveFfmpeg()) TW_SKIP_WITHOUT_TOOL("ffmpeg and ffprobe are needed");
    const SameRateCase& c = GetParam();
    const FormatRecord output = Find(c.tag, c.rate, c.channels, c.avgBytes);
    ASSERT_GT(output.byteCount, 0u);
    // Same rate and channels as the output, 16 bits: this is what keeps the resampler out of the
    // path and makes an exact comparison possible.
    const FormatRecord capture = MakePcmRecord(c.rate, c.channels, 16);
    // A tone under noise, 3.7 s so that the end leaves less than a frame; random, with its seed.
    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    // Shown with any failure; putting this number in place of the random seed repeats the same
    // noise and piece size.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-3000, 3000);
    std::vector<std::uint8_t> input = MakeTone(capture, 3.7, 440, 0.4);
    for (std::size_t i = 0; i + 1 < input.size(); i += 2) {
        // The two bytes form a little-endian sample, and the cast restores its sign: 00 80 reads
        // as 32768 and becomes -32768. The sum is limited before it is split again, as it would
        // wrap otherwise: 32000 + 3000 is stored as 32767, not as -30536.
        const int v = std::clamp(
            static_cast<std::int16_t>(input[i] | input[i + 1] << 8) + noise(random), -32768, 32767);
        input[i] = static_cast<std::uint8_t>(v);
        input[i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    std::unique_ptr<CodecStream> stream;
    ASSERT_EQ(CodecStream::Open(stream, capture.View(), output.View(), StreamMode::Fast), kOk);
    // Drawn once for the whole conversion, from 1000 bytes up to one and a half seconds: for 44100
    // Hz stereo 264600 bytes, against 176400 a second.
    std::uniform_int_distribution<std::size_t> piece(1000, 3 * c.rate * c.channels);
    const auto ours = ConvertInPieces(*stream, input, piece(random));

    tw::test::TempDir dir;
    const std::string raw = dir.File("in.raw");
    const std::string encoded = dir.File("ffmpeg.bin");
    {
        // The block around this ends the stream's life, so the file is flushed and closed before
        // ffmpeg reads it.
        std::ofstream out(raw, std::ios::binary);
        out.write(reinterpret_cast<const char*>(input.data()),
                  static_cast<std::streamsize>(input.size()));
    }
    char codec[160];
    // The options serve as the format string. Those without "%d" leave the block align unused,
    // which printf functions allow.
    std::snprintf(codec, sizeof codec, c.ffmpegCodec, output.Fields().blockAlign);
    // "-f data" writes the bare packets without a container, so the file can be compared with the
    // stream's output byte for byte. "-nostdin" keeps ffmpeg from reading the input of the test
    // run.
    const std::string command = "ffmpeg -nostdin -v error -y -f s16le -ar " +
                                std::to_string(c.rate) + " -ac " + std::to_string(c.channels) +
                                " -i '" + raw + "' -map 0:a " + codec + " -f data '" + encoded +
                                "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(encoded, std::ios::binary);
    const std::vector<std::uint8_t> theirs((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(ours.size(), theirs.size());
    // With both ends given, the search stops at the shorter buffer. Both iterators must reach
    // their end, since otherwise a result that is only the first part of the other would pass.
    const auto differ = std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end());
    EXPECT_TRUE(differ.first == ours.end() && differ.second == theirs.end())
        << "first difference at byte " << (differ.first - ours.begin()) << " of " << ours.size();
}

// The bit rates must agree with the byte rates beside them: 24000 * 8 is 192k for MP2 and 16000 *
// 8 is 128k for MP3.
INSTANTIATE_TEST_SUITE_P(
    Encoders, SameRate,
    ::testing::Values(
        SameRateCase{"ImaAdpcmStereo", 0x11, 44100, 2, 0, "-c:a adpcm_ima_wav -block_size %d"},
        SameRateCase{"ImaAdpcmMono", 0x11, 22050, 1, 0, "-c:a adpcm_ima_wav -block_size %d"},
        SameRateCase{"MsAdpcmStereo", 2, 44100, 2, 0, "-c:a adpcm_ms -block_size %d"},
        SameRateCase{"Gsm", 0x31, 8000, 1, 0, "-c:a libgsm_ms"},
        SameRateCase{"ALawStereo", 6, 44100, 2, 0, "-c:a pcm_alaw"},
        SameRateCase{"MuLawMono", 7, 8000, 1, 0, "-c:a pcm_mulaw"},
        SameRateCase{"Pcm16", 1, 48000, 2, 192000, "-c:a pcm_s16le"},
        SameRateCase{"Mp2", 0x50, 44100, 2, 24000, "-c:a mp2 -b:a 192k"},
        SameRateCase{"Mp3Stereo", 0x55, 44100, 2, 16000,
                     "-c:a libmp3lame -b:a 128k -compression_level 9"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CodecStream, NeverWritesPastTheDestinationAndLosesNothing) {
    const FormatRecord output = Find(0x55, 44100, 2, 16000);
    FormatRecord capture;
    ASSERT_EQ(Manager().Suggest(output.View(), capture), kOk);
    const auto input = MakeTone(capture, 3.0, 440);
    std::unique_ptr<CodecStream> reference;
    ASSERT_EQ(CodecStream::Open(reference, capture.View(), output.View(), StreamMode::Fast), kOk);
    const auto whole = ConvertInPieces(*reference, input, input.size());

    std::unique_ptr<CodecStream> stream;
    ASSERT_EQ(CodecStream::Open(stream, capture.View(), output.View(), StreamMode::Fast), kOk);
    // Room for about one and a half frames, with a guard after it.
    constexpr std::size_t kRoom = 630, kGuard = 64;
    // A frame at 128 kbit/s is 417 or 418 bytes, so the room of 630 holds one but never two. The
    // 0xA5 fill lets a write into the guard show.
    std::vector<std::uint8_t> dst(kRoom + kGuard, 0xA5);
    std::vector<std::uint8_t> result;
    std::size_t offset = 0;
    bool ended = false;
    // The limit on calls turns a stream that stops making progress into a failed test instead of
    // an endless loop.
    for (int calls = 0; calls < 100000 && !ended; ++calls) {
        // Less than a block left: the end, as at a stop.
        const bool final = input.size() - offset < stream->SourceBlockBytes();
        std::size_t used = 0, produced = 0;
        ASSERT_EQ(stream->Convert(input.data() + offset, input.size() - offset, dst.data(), kRoom,
                                  final ? kConvertEnd : 0, used, produced),
                  kOk);
        ASSERT_LE(produced, kRoom);
        ASSERT_TRUE(std::all_of(dst.begin() + kRoom, dst.end(), [](auto b) { return b == 0xA5; }));
        result.insert(result.end(), dst.begin(), dst.begin() + produced);
        // Moves on by what was taken, not by what was offered, so input the stream left is offered
        // again.
        offset += used;
        // One call with the end flag may not be enough, as the last packets can need more room
        // than a single call has. Only an empty answer to it means that everything is out.
        ended = final && produced == 0;
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(result == whole) << result.size() << " bytes instead of " << whole.size();
}

// Encoders write their packets straight into the destination when it has room for them and
// into a packet of their own when it has not, to be handed out once there is room: whatever
// the room, the bytes are those of one conversion with ample room, and nothing is written
// past the room given.
struct RoomCase {
    const char* label;
    std::uint16_t tag;
    std::uint32_t rate;
    std::uint16_t channels;
    std::uint32_t avgBytes;  // 0: any
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.label; }

class AnyRoom : public ::testing::TestWithParam<RoomCase> {};

TEST_P(AnyRoom, TheBytesAreThoseOfAmpleRoomAndNothingGoesPastIt) {
    const RoomCase& c = GetParam();
    const FormatRecord output = Find(c.tag, c.rate, c.channels, c.avgBytes);
    ASSERT_GT(output.byteCount, 0u);
    const FormatRecord capture = MakePcmRecord(c.rate, c.channels, 16);
    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-3000, 3000);
    std::vector<std::uint8_t> input = MakeTone(capture, 2.3, 440, 0.4);
    for (std::size_t i = 0; i + 1 < input.size(); i += 2) {
        const int v = std::clamp(
            static_cast<std::int16_t>(input[i] | input[i + 1] << 8) + noise(random), -32768, 32767);
        input[i] = static_cast<std::uint8_t>(v);
        input[i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    // Opened with the same settings as the streams under test; its bytes are what each room has to
    // reproduce.
    std::unique_ptr<CodecStream> reference;
    ASSERT_EQ(CodecStream::Open(reference, capture.View(), output.View(), StreamMode::Fast), kOk);
    const auto whole = ConvertInPieces(*reference, input, input.size());
    ASSERT_FALSE(whole.empty());

    // One output block exactly (no room for the encoder's padding behind it), a block and
    // less or more than that padding, a few blocks, a second of output, and a random room.
    const std::size_t block = std::max<std::size_t>(output.Fields().blockAlign, 1);
    const std::size_t second = output.Fields().avgBytesPerSec;
    std::uniform_int_distribution<std::size_t> anyRoom(block, 2 * second);
    std::uniform_int_distribution<std::size_t> anyPiece(1, capture.Fields().avgBytesPerSec);
    // The floor of 64 matters for small blocks: 16-bit stereo PCM has blocks of 4 bytes, which
    // gives rooms of 64, 67, 68, 13 and 176400 bytes and a random one. The second and third lie
    // one byte apart, on the two sides of the encoder's padding.
    for (std::size_t room : {std::max<std::size_t>(block, 64), block + 63, block + 64,
                             3 * block + 1, second, anyRoom(random)}) {
        SCOPED_TRACE("room " + std::to_string(room));
        std::unique_ptr<CodecStream> stream;
        ASSERT_EQ(CodecStream::Open(stream, capture.View(), output.View(), StreamMode::Fast), kOk);
        constexpr std::size_t kGuard = 256;
        std::vector<std::uint8_t> dst(room + kGuard, 0xA5);
        std::vector<std::uint8_t> result;
        // `offset` counts the input consumed and `offered` the input that has arrived, so offset
        // <= offered <= input.size() holds throughout and the length passed to Convert never goes
        // below zero.
        std::size_t offset = 0;
        std::size_t offered = 0;
        bool ended = false;
        for (int calls = 0; calls < 1000000 && !ended; ++calls) {
            // The input arrives in random pieces; the end once all of it has arrived and less
            // than a block is left.
            if (offered < input.size())
                offered = std::min(input.size(), offered + anyPiece(random));
            // Both conditions are needed. With the second alone the end could be announced while
            // the last bytes are still on their way, and they would follow after the stream was
            // told to finish.
            const bool final =
                offered == input.size() && input.size() - offset < stream->SourceBlockBytes();
            std::size_t used = 0, produced = 0;
            ASSERT_EQ(stream->Convert(input.data() + offset, offered - offset, dst.data(), room,
                                      final ? kConvertEnd : 0, used, produced),
                      kOk);
            ASSERT_LE(produced, room);
            // Checked after every call, so a stray write is caught at the call that made it.
            ASSERT_TRUE(std::all_of(dst.begin() + static_cast<std::ptrdiff_t>(room), dst.end(),
                                    [](auto b) { return b == 0xA5; }));
            result.insert(result.end(), dst.begin(),
                          dst.begin() + static_cast<std::ptrdiff_t>(produced));
            // The next call starts behind the consumed bytes, and whatever was left is offered
            // once more together with the next arrivals.
            offset += used;
            ended = final && produced == 0;
        }
        EXPECT_TRUE(ended);
        EXPECT_EQ(result.size(), whole.size());
        EXPECT_TRUE(result == whole);
    }
}

INSTANTIATE_TEST_SUITE_P(Encoders, AnyRoom,
                         ::testing::Values(RoomCase{"ImaAdpcmStereo", 0x11, 44100, 2, 0},
                                           RoomCase{"MsAdpcmStereo", 2, 44100, 2, 0},
                                           RoomCase{"Gsm", 0x31, 8000, 1, 0},
                                           RoomCase{"ALawStereo", 6, 44100, 2, 0},
                                           RoomCase{"Pcm16", 1, 44100, 2, 176400},
                                           RoomCase{"Mp3Stereo", 0x55, 44100, 2, 16000}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(CodecStream, PcmToTheSamePcmIsExact) {
    for (const FormatRecord& pcm : {MakePcmRecord(44100, 2, 16), MakePcmRecord(11025, 1, 8)}) {
        const auto input = MakeTone(pcm, 1.3, 440);
        std::unique_ptr<CodecStream> stream;
        ASSERT_EQ(CodecStream::Open(stream, pcm.View(), pcm.View(), StreamMode::Quality), kOk);
        // 4001 bytes are no whole number of 4-byte frames, so the stereo case also shows that a
        // frame cut by a piece border survives.
        EXPECT_TRUE(ConvertInPieces(*stream, input, 4001) == input);
        // Only whole frames count: 4001 - 1 = 4000 for 16-bit stereo, and all 4001 for 8-bit mono
        // with its blocks of one byte.
        EXPECT_EQ(stream->MaxOutputBytes(4001), 4001 - 4001 % pcm.Fields().blockAlign);
    }
}

TEST(CodecStream, ImpossibleConversionsAreRefused) {
    const auto capture = MakePcmRecord(44100, 1, 16);
    // A valid GSM record with only its rate replaced. The rate is the little-endian number in
    // bytes 4 to 7: 44 AC 00 00 is 0xAC44 = 44100.
    FormatRecord gsm44 = Find(0x31, 8000, 1, 0);
    gsm44.bytes[4] = 0x44;  // 44100 Hz
    gsm44.bytes[5] = 0xAC;
    gsm44.bytes[6] = gsm44.bytes[7] = 0;
    FormatRecord unknown = MakePcmRecord(44100, 1, 16);
    // The tag is the first two bytes, low byte first, so this makes it 0x1234.
    unknown.bytes[0] = 0x34;
    unknown.bytes[1] = 0x12;
    const FormatRecord mp3 = Find(0x55, 44100, 1, 16000);
    std::unique_ptr<CodecStream> stream;
    EXPECT_EQ(CodecStream::Open(stream, capture.View(), gsm44.View(), StreamMode::Quality),
              kErrNotPossible);
    EXPECT_EQ(CodecStream::Open(stream, capture.View(), unknown.View(), StreamMode::Quality),
              kErrNotPossible);
    EXPECT_EQ(CodecStream::Open(stream, mp3.View(), mp3.View(), StreamMode::Quality),
              kErrNotPossible)
        << "the source must be PCM";
    // A refused open leaves the pointer empty, so callers can test it as well as the result.
    EXPECT_FALSE(stream);
    // The last argument asks only whether the conversion is possible: the answer is kOk, but no
    // stream comes with it.
    EXPECT_EQ(CodecStream::Open(stream, capture.View(), mp3.View(), StreamMode::Fast, true), kOk);
    EXPECT_FALSE(stream) << "a query opens nothing";
    ASSERT_EQ(CodecStream::Open(stream, capture.View(), mp3.View(), StreamMode::Fast), kOk);
    std::size_t used = 0, produced = 0;
    std::uint8_t byte = 0;
    // An unknown flag is an error of its own and is not passed over in silence.
    EXPECT_EQ(stream->Convert(&byte, 1, &byte, 1, 0x100, used, produced), kErrInvalidFlag);
}

// One stream converts the same input twice with a reset between. Samples held back or encoder
// state kept from the first pass would change the second result.
TEST(CodecStream, ResetStartsAnew) {
    const FormatRecord output = Find(0x11, 22050, 2, 0);
    FormatRecord capture;
    ASSERT_EQ(Manager().Suggest(output.View(), capture), kOk);
    const auto input = MakeTone(capture, 2.0, 440);
    std::unique_ptr<CodecStream> stream;
    ASSERT_EQ(CodecStream::Open(stream, capture.View(), output.View(), StreamMode::Quality), kOk);
    const auto first = ConvertInPieces(*stream, input, 1000);
    ASSERT_EQ(stream->Reset(), kOk);
    const auto again = ConvertInPieces(*stream, input, 1000);
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(first == again);
}

TEST(CodecStream, InjectedFaultFailsEveryCallAfterTheAllowedOnesAndTouchesNothing) {
    const auto pcm = MakePcmRecord(8000, 1, 16);
    std::unique_ptr<CodecStream> stream;
    ASSERT_EQ(CodecStream::Open(stream, pcm.View(), pcm.View(), StreamMode::Fast), kOk);
    std::uint8_t src[4] = {1, 2, 3, 4};
    std::uint8_t dst[4] = {};
    // Starting values that no correct answer gives, so the counts checked below must have been set
    // by the call.
    std::size_t used = 9, produced = 9;
    // Allows one more call and fails those after it. The fault is set without naming a stream, so
    // ClearConvertFault has to be reached: up to there the checks are EXPECT, which carry on after
    // a failure, and not ASSERT.
    InjectConvertFault(kErrNotPossible, 1);
    EXPECT_EQ(stream->Convert(src, 4, dst, 4, 0, used, produced), kOk);
    EXPECT_EQ(produced, 4u);
    // The first call left 1 here, and a second copy would write 1 again. The mark makes such a
    // write visible.
    dst[0] = 0xAA;
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(stream->Convert(src, 4, dst, 4, 0, used, produced), kErrNotPossible);
        EXPECT_EQ(used, 0u);
        EXPECT_EQ(produced, 0u);
        EXPECT_EQ(dst[0], 0xAA);
    }
    ClearConvertFault();
    EXPECT_EQ(stream->Convert(src, 4, dst, 4, 0, used, produced), kOk);
    EXPECT_EQ(dst[0], 1);
}

// The mode bits (stereo 0, joint stereo 1) and bit rate index of every MP3 frame.
std::vector<std::pair<int, int>> Mp3Frames(const std::vector<std::uint8_t>& data) {
    std::vector<std::pair<int, int>> frames;
    // Bit rates in kbit/s for the 4-bit index of MPEG-1 Layer III. Index 9 is 128, the value the
    // tests look for.
    static const int kbit[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    std::size_t pos = 0;
    // A frame starts with eleven set bits: the whole first byte and the top three of the second.
    // The walk ends at the first place without them, so callers also check the number of frames
    // found.
    while (pos + 4 <= data.size() && data[pos] == 0xFF && (data[pos + 1] & 0xE0) == 0xE0) {
        const int index = data[pos + 2] >> 4;
        const int padding = (data[pos + 2] >> 1) & 1;
        // Index 0 states no rate, so the frame length could not be reckoned, and index 15 lies
        // behind the end of the table.
        if (index == 0 || index == 15) break;
        frames.emplace_back(data[pos + 3] >> 6, index);
        // Length in whole bytes for 44,100 Hz only: 144 * 128000 / 44100 = 417, or 418 with the
        // padding bit. The next header must stand exactly there.
        pos += 144 * kbit[index] * 1000 / 44100 + padding;
    }
    return frames;
}

TEST(CodecStream, StoredDriverSettingsApplyAtEveryOpen) {
    tw::test::TempDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied, because the text getenv points to may not outlast the setenv below. Later `old` only
    // tells whether the variable was set at all.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    const FormatRecord output = Find(0x55, 44100, 2, 16000);
    FormatRecord capture;
    ASSERT_EQ(Manager().Suggest(output.View(), capture), kOk);
    // Different tones left and right, so joint stereo has something to work on.
    const auto input = MakeTone(capture, 2.0, 440);
    // Opens a new stream on each call, because the settings file is changed between the calls and
    // has to take effect at the next open.
    auto encode = [&] {
        std::unique_ptr<CodecStream> stream;
        EXPECT_EQ(CodecStream::Open(stream, capture.View(), output.View(), StreamMode::Quality),
                  kOk);
        return stream ? ConvertInPieces(*stream, input, input.size()) : std::vector<std::uint8_t>{};
    };
    auto defaults = Mp3Frames(encode());
    // Two seconds are 88200 samples, about 76 frames of 1152, so more than 50 shows that the walk
    // did not stop early.
    ASSERT_GT(defaults.size(), 50u);
    EXPECT_TRUE(std::all_of(defaults.begin(), defaults.end(), [](auto f) {
        return f.first == 1 && f.second == 9;
    })) << "joint stereo at 128 kbit/s by default";

    std::filesystem::create_directories(dir.path() / "tapewise");
    tw::test::WriteWholeFile(dir.File("tapewise/codecs.ini"), "[libmp3lame]\njoint_stereo=0\n");
    auto plain = Mp3Frames(encode());
    ASSERT_GT(plain.size(), 50u);
    EXPECT_TRUE(std::all_of(plain.begin(), plain.end(), [](auto f) { return f.first == 0; }));

    // Variable rates are not offered, and values stored by an older build that offered them
    // leave the rate the format states: the header reckons the length from it.
    tw::test::WriteWholeFile(dir.File("tapewise/codecs.ini"),
                             "[libmp3lame]\nvbr_quality=4\nabr=1\n");
    // The file was replaced as a whole, so the joint_stereo line is gone too. Only the rate is
    // compared here: index 9 in each frame.
    auto constant = Mp3Frames(encode());
    ASSERT_GT(constant.size(), 50u);
    EXPECT_TRUE(std::all_of(constant.begin(), constant.end(), [](auto f) { return f.second == 9; }))
        << "every frame at 128 kbit/s";

    // The environment belongs to the whole process, so later tests must find it as it was: an
    // unset variable is removed again and not left as an empty one.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace tw::codec
