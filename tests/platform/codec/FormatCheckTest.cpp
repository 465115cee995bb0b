// Records from anywhere (settings written by an older build, named formats, another program's
// WAV file) are matched on the fields that define their format, and the program writes the
// encoder's own derived fields; records that cannot be recorded say which format and why.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "platform/codec/CodecManager.h"
#include "platform/codec/CodecResult.h"
#include "platform/codec/CodecStream.h"
#include "platform/codec/EncoderOptions.h"
#include "platform/codec/EncoderSetup.h"
#include "platform/codec/FmtChunk.h"
#include "tests/platform/codec/CodecTestSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace tw::codec {
namespace {

CodecManager& Manager() { return CodecManager::Instance(); }

void Put16(FormatRecord& r, std::size_t at, std::uint16_t v) {
    r.bytes[at] = std::uint8_t(v);
    r.bytes[at + 1] = std::uint8_t(v >> 8);
}
void Put32(FormatRecord& r, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) r.bytes[at + i] = std::uint8_t(v >> (8 * i));
}

FormatRecord Header(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                    std::uint32_t avg, std::uint16_t align, std::uint16_t bits) {
    FormatRecord r;
    Put16(r, 0, tag);
    Put16(r, 2, channels);
    Put32(r, 4, rate);
    Put32(r, 8, avg);
    Put16(r, 12, align);
    Put16(r, 14, bits);
    Put16(r, 16, 0);
    r.byteCount = kFormatHeaderBytes;
    return r;
}

TEST(FormatCheck, EveryListedRecordIsTheRecordItStandsFor) {
    for (const auto& tag : Manager().Tags()) {
        for (const auto& record : Manager().Formats(tag.tag)) {
            std::string description;
            Manager().Describe(record.View(), description);
            SCOPED_TRACE(tag.name + ": " + description);
            FormatRecord canonical;
            std::string problem;
            ASSERT_EQ(Manager().Check(record.View(), canonical, problem), kOk) << problem;
            EXPECT_TRUE(canonical == record);
            EXPECT_EQ(problem, "");
        }
    }
}

// The MPEG layers' records are not each made by an encoder of their own (LAME is slow to
// open); each must still be exactly what its own encoder's WAV writer writes.
TEST(FormatCheck, ListedMpegRecordsAreWhatTheirOwnEncoderWrites) {
    for (std::uint16_t tag : {std::uint16_t(0x55), std::uint16_t(0x50)}) {
        const auto formats = Manager().Formats(tag);
        ASSERT_GT(formats.size(), 20u);
        for (const auto& record : formats) {
            const auto f = record.Fields();
            SCOPED_TRACE(std::to_string(tag) + " " + std::to_string(f.sampleRate) + " Hz " +
                         std::to_string(f.channels) + " ch " + std::to_string(f.avgBytesPerSec));
            EncoderSetup setup;
            int driver = 0;
            ASSERT_EQ(Manager().FindSetup(record.View(), setup, driver), kOk);
            CodecContextPtr ctx(avcodec_alloc_context3(setup.encoder));
            ASSERT_TRUE(ctx);
            ConfigureEncoder(*ctx, setup, StreamMode::Quality);
            ASSERT_GE(avcodec_open2(ctx.get(), setup.encoder, nullptr), 0) << "the encoder opens";
            FormatRecord own;
            ASSERT_TRUE(CaptureFmtChunk(*ctx, own));
            EXPECT_TRUE(own == record);
        }
    }
}

// What a record's bytes may carry that the format does not depend on: a byte rate computed
// another way, samples per block, coefficient tables, bits of a compressed format, missing or
// other extra bytes. Whichever of them differ, the record stands for the listed format.
TEST(FormatCheck, DerivedFieldsFromOutsideAreTakenFromTheEncoder) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    std::vector<FormatRecord> all;
    for (const auto& tag : Manager().Tags()) {
        if (tag.tag == kTagPcm) continue;  // PCM has nothing derived that a record may vary
        for (const auto& r : Manager().Formats(tag.tag)) all.push_back(r);
    }
    ASSERT_FALSE(all.empty());
    for (int round = 0; round < 400; ++round) {
        const FormatRecord original = all[random() % all.size()];
        FormatRecord changed = original;
        const auto f = original.Fields();
        // Where the byte rate defines the format (the MPEG layers, G.726) it stays.
        const bool rateDefines = f.tag == 0x55 || f.tag == 0x50 || f.tag == 0x45;
        const bool blockDefines = f.tag == 0x11 || f.tag == 2;
        switch (random() % 4) {
            case 0:
                if (!rateDefines) Put32(changed, 8, std::uint32_t(random() % 200000));
                break;
            case 1:
                Put16(changed, 14, std::uint16_t(random() % 33));
                break;
            case 2:
                if (!blockDefines) Put16(changed, 12, std::uint16_t(1 + random() % 4096));
                break;
            case 3: {
                // Other extra bytes, or fewer of them.
                const std::size_t extra = random() % (f.extraBytes + 1);
                for (std::size_t i = 0; i < extra; ++i)
                    changed.bytes[kFormatHeaderBytes + i] = std::uint8_t(random());
                for (std::size_t i = kFormatHeaderBytes + extra; i < kFormatRecordMax; ++i)
                    changed.bytes[i] = 0;
                Put16(changed, 16, std::uint16_t(extra));
                changed.byteCount = kFormatHeaderBytes + extra;
                break;
            }
        }
        std::string description;
        Manager().Describe(original.View(), description);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + description);
        FormatRecord canonical;
        std::string problem;
        ASSERT_EQ(Manager().Check(changed.View(), canonical, problem), kOk) << problem;
        EXPECT_TRUE(canonical == original);
        FormatRecord capture;
        ASSERT_EQ(Manager().Suggest(changed.View(), capture), kOk);
        EXPECT_EQ(capture.Fields().sampleRate, f.sampleRate);
    }
}

TEST(FormatCheck, AdpcmBlockSizesFromOutsideAreKept) {
    // ffmpeg's own WAV files use 1024-byte IMA blocks per channel at 44.1 kHz; our list does not
    // offer them, yet they record, with the samples per block of that size.
    FormatRecord ima = Header(0x11, 2, 44100, 0, 2048 * 2, 4);
    FormatRecord canonical;
    std::string problem;
    ASSERT_EQ(Manager().Check(ima.View(), canonical, problem), kOk) << problem;
    const auto c = canonical.Fields();
    EXPECT_EQ(c.blockAlign, 4096);
    ASSERT_EQ(c.extraBytes, 2);
    EXPECT_EQ(canonical.bytes[18] | (canonical.bytes[19] << 8), (4096 - 4 * 2) * 8 / (4 * 2) + 1);
    EXPECT_GT(c.avgBytesPerSec, 0u);
}

struct Unusable {
    const char* what;
    FormatRecord record;
    const char* named;  // the format as the message names it
    const char* why;
};

TEST(FormatCheck, ARecordThatCannotBeRecordedNamesTheFormatAndWhy) {
    const Unusable cases[] = {
        {"an MPEG bit rate that does not exist", Header(0x55, 2, 44100, 12500, 1152, 0),
         "MPEG Layer-3, 100 kBit/s, 44,100 Hz, Stereo", "no bit rate of 100 kBit/s at 44,100 Hz"},
        {"FLAC, whose size varies", Header(0xF1AC, 2, 44100, 0, 4, 16), "FLAC",
         "compressed size varies"},
        {"a tag nothing writes", Header(0x1234, 1, 8000, 1000, 1, 0), "format tag 0x1234",
         "no installed encoder"},
        {"three channels", Header(1, 3, 44100, 44100 * 6, 6, 16), "44,100 Hz, 16 Bit, 3 Channels",
         "only mono and stereo"},
        {"GSM at CD rate", Header(0x31, 1, 44100, 1625, 65, 0), "GSM 6.10, 13 kBit/s, 44,100 Hz",
         "44,100 Hz"},
        {"an IMA block the encoder refuses", Header(0x11, 1, 8000, 4000, 3, 4), "IMA ADPCM",
         "does not make blocks of 3 bytes"},
        {"G.726 at 7 bits per code", Header(0x45, 1, 8000, 7000, 1, 7), "G.726",
         "2 to 5 bits per code"},
    };
    for (const Unusable& u : cases) {
        SCOPED_TRACE(u.what);
        FormatRecord canonical;
        std::string problem;
        EXPECT_NE(Manager().Check(u.record.View(), canonical, problem), kOk);
        EXPECT_EQ(problem.rfind("The format \"", 0), 0u) << problem;
        EXPECT_NE(problem.find(u.named), std::string::npos) << problem;
        EXPECT_NE(problem.find(u.why), std::string::npos) << problem;
        FormatRecord capture;
        EXPECT_NE(Manager().Suggest(u.record.View(), capture), kOk);
    }
}

TEST(FormatCheck, FlacIsNotOffered) {
    for (const auto& tag : Manager().Tags()) EXPECT_NE(tag.tag, 0xF1AC) << tag.name;
}

// G.726's bits per code are chosen in the format list (a driver setting for them would be
// overruled by the format's bit rate); each entry records at the rate its record states.
TEST(FormatCheck, G726OffersTwoToFiveBitsPerCodeAndEachRecordsAtItsRate) {
    const AVCodec* g726 = avcodec_find_encoder(AV_CODEC_ID_ADPCM_G726);
    if (!g726) GTEST_SKIP() << "libavcodec has no G.726 encoder";
    for (const EncoderOption& o : UserOptions(*g726)) EXPECT_NE(o.name, "code_size");
    std::vector<std::uint32_t> rates;
    for (const auto& r : Manager().Formats(0x45)) {
        const auto f = r.Fields();
        if (f.sampleRate != 8000 || f.channels != 1) continue;
        rates.push_back(f.avgBytesPerSec);
        FormatRecord capture;
        ASSERT_EQ(Manager().Suggest(r.View(), capture), kOk);
        std::unique_ptr<CodecStream> stream;
        ASSERT_EQ(CodecStream::Open(stream, capture.View(), r.View(), StreamMode::Quality), kOk);
        const auto input = test::MakeTone(capture, 4.0, 440);
        const auto out = test::ConvertInPieces(*stream, input, 8000);
        EXPECT_NEAR(double(out.size()), 4.0 * f.avgBytesPerSec, f.avgBytesPerSec * 0.02)
            << f.avgBytesPerSec * 8 << " bit/s";
    }
    EXPECT_EQ(rates, (std::vector<std::uint32_t>{2000, 3000, 4000, 5000}));
}

}  // namespace
}  // namespace tw::codec
