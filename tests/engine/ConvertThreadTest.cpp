// The conversion thread with the recording thread on the built-in test input: recordings in
// every main format read back with ffprobe/ffmpeg, pre-record mode, the stop rules, a stalled
// converter, splitting, periodic flushing and write failures.

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <fstream>

#include "engine/CConvertThread.h"
#include "platform/files/FaultInjection.h"
#include "tests/engine/ConvertTestSupport.h"
#include "tests/platform/codec/CodecTestSupport.h"

namespace tw::testing {
namespace {

using codec::test::DecodeMono;
using codec::test::DominantFrequency;
using codec::test::HaveFfmpeg;

bool IsProgress(const PostedMessage& m) { return m.message == WM_CONV_PROGRESS; }

// ---- formats ---------------------------------------------------------------------------

struct FormatCase {
    const char* name;
    std::uint16_t tag;
    std::uint32_t sampleRate;
    std::uint16_t channels;
    std::uint32_t avgBytesPerSec;  // 0: any (the PCM-like formats have one)
    const char* codecName;          // what ffprobe calls it
    std::uint32_t frameSamples;     // the codec's frame: the length tolerance
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class RecordFormat : public ConvertFixture, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RecordFormat, ToneRecordingDecodesToTheRecordedLengthAndTone) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are needed to read the file back";
    const FormatCase& c = GetParam();
    RigOptions options;
    options.input = "tone:1000,speed=20";
    options.output = c.tag == WAVE_FORMAT_PCM
                         ? RigOptions::PcmOutput(c.sampleRate, c.channels, 16)
                         : FindOutputFormat(c.tag, c.sampleRate, c.channels, c.avgBytesPerSec);
    ASSERT_NE(options.output.format.wFormatTag, 0);
    Make(options);
    StartRecording();
    ASSERT_TRUE(RecordUntil(3ull * ring_.bufferSize));
    StopRecording();

    const std::uint64_t frames = recorder_->Position() / Capture().nBlockAlign;
    EXPECT_EQ(converter_->GetState(), CConvertThread::kStateIdle);
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(recorder_->LostPieces(), 0);

    const codec::test::ProbeResult probe = codec::test::Probe(FilePath());
    ASSERT_TRUE(probe.ok) << "ffprobe cannot read " << FilePath();
    EXPECT_EQ(probe.codecName, c.codecName);
    EXPECT_EQ(probe.sampleRate, static_cast<int>(c.sampleRate));
    EXPECT_EQ(probe.channels, c.channels);

    std::vector<std::int16_t> samples;
    ASSERT_TRUE(DecodeMono(FilePath(), static_cast<int>(Capture().nSamplesPerSec), samples));
    // The decoder gives whole frames, and an encoder with a delay (MP3) gives it back as a
    // lead-in: at most one frame of padding on either side.
    EXPECT_GE(samples.size() + c.frameSamples, frames);
    EXPECT_LE(samples.size(), frames + 2 * c.frameSamples);
    const std::size_t rate = Capture().nSamplesPerSec;
    ASSERT_GT(samples.size(), rate * 2);
    EXPECT_NEAR(DominantFrequency(samples, rate / 2, rate, static_cast<int>(rate)), 1000.0, 20.0);

    // One progress report per buffer, one after the start and one after the final drain.
    const std::size_t buffers = (recorder_->Position() + ring_.bufferSize - 1) / ring_.bufferSize;
    EXPECT_GE(Count(WM_CONV_PROGRESS), buffers + 2);
    // The header describes exactly the data written, and the INFO list closes the file.
    const auto chunk = ReadDataChunk(FilePath());
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->declaredSize, converter_->TotalBytes());
    EXPECT_EQ(chunk->bytes.size(), chunk->declaredSize);
    EXPECT_TRUE(chunk->hasInfoList);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, RecordFormat,
    ::testing::Values(FormatCase{"pcm", WAVE_FORMAT_PCM, 22050, 2, 0, "pcm_s16le", 1},
                      FormatCase{"ima_adpcm", 0x11, 22050, 2, 0, "adpcm_ima_wav", 1017},
                      FormatCase{"ms_adpcm", 0x02, 22050, 2, 0, "adpcm_ms", 1012},
                      FormatCase{"gsm", 0x31, 8000, 1, 0, "gsm_ms", 320},
                      FormatCase{"alaw", 0x06, 22050, 1, 0, "pcm_alaw", 1},
                      FormatCase{"mp3", 0x55, 44100, 2, 16000, "mp3", 1152}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tw::testing

namespace tw::testing {
namespace {

// 8000 Hz 16-bit stereo: one counter word per frame, 32000-byte buffers of one second.
constexpr std::uint32_t kCounterRate = 8000;

RigOptions CounterOptions(const std::string& speed, std::uint32_t bufferCount = 8) {
    RigOptions options;
    options.input = "counter," + speed;
    options.output = RigOptions::PcmOutput(kCounterRate, 2, 16);
    options.bufferCount = bufferCount;
    return options;
}

std::uint32_t FirstWord(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() < 4 ? 0xFFFFFFFFu : test::U32At(bytes, 0);
}

// ---- pre-record --------------------------------------------------------------------------

using PreRecord = ConvertFixture;

TEST_F(PreRecord, SwitchToRecordWritesTheFiveSecondsBeforeTheSwitchFirst) {
    RigOptions options = CounterOptions("speed=4", 12);  // TotalBuffTime 5 + BeReadyTime 5 + 2
    options.holdCount = 6;                                // BeReadyTime 5 + 1
    Make(options);
    const std::uint64_t second = ring_.bufferSize;
    converter_->SetBufferMode(1);
    StartRecording();
    ASSERT_TRUE(RecordUntil(8 * second));
    {
        const auto open = ReadDataChunk(FilePath());
        ASSERT_TRUE(open) << "the file is open with its header";
        EXPECT_EQ(open->bytes.size(), 0u) << "nothing is written in pre-record mode";
    }
    const std::uint64_t before = recorder_->Position();
    converter_->SetBufferMode(0);
    const std::uint64_t after = recorder_->Position();
    ASSERT_TRUE(RecordUntil(after + 3 * second));
    StopRecording();

    const auto chunk = ReadDataChunk(FilePath());
    ASSERT_TRUE(chunk);
    const std::uint64_t start = 4ull * FirstWord(chunk->bytes);
    EXPECT_EQ(start % second, 0u) << "the file starts with a whole held buffer";
    // The buffer being filled at the switch is the first taken in record mode (or the one
    // before it, completed but not yet taken); the five held before it come first.
    const std::uint64_t firstBuffer = start / second;
    EXPECT_GE(firstBuffer + 6, before / second);
    EXPECT_LE(firstBuffer + 5, after / second);
    EXPECT_TRUE(IsCounterStream(chunk->bytes, start)) << "held buffers come oldest first";
    EXPECT_EQ(start + chunk->bytes.size(), recorder_->Position()) << "nothing after is lost";
    EXPECT_EQ(recorder_->LostPieces(), 0);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(PreRecord, StoppingInPreRecordLeavesNoFile) {
    RigOptions options = CounterOptions("speed=20", 12);
    options.holdCount = 6;
    Make(options);
    // The main window test-creates the file before the start.
    std::ofstream(FilePath()).close();
    ASSERT_TRUE(test::FileExists(FilePath()));
    converter_->SetBufferMode(1);
    StartRecording();
    ASSERT_TRUE(RecordUntil(8ull * ring_.bufferSize));
    StopRecording();
    EXPECT_FALSE(test::FileExists(FilePath()));
    EXPECT_EQ(converter_->TotalBytes(), 0u);
    EXPECT_EQ(boxes_.Count(), 0u);
    // Every buffer is reported in pre-record mode too, besides the start and (no file at the
    // end: the drain has nothing to report) nothing more.
    EXPECT_GE(Count(WM_CONV_PROGRESS), 8u + 1u);
}

// ---- the stop ----------------------------------------------------------------------------

using StopRules = ConvertFixture;

TEST_F(StopRules, StopWhileFilledBuffersWaitConvertsThemAllFirst) {
    Make(CounterOptions("speed=10", 12));
    StartRecording();
    ASSERT_TRUE(RecordUntil(ring_.bufferSize));
    sink_.CloseGate();
    ASSERT_TRUE(sink_.WaitUntilHeld(kConvertWaitMs)) << "the converter took no buffer";
    ASSERT_TRUE(RecordUntil(recorder_->Position() + 4ull * ring_.bufferSize));
    recorder_->RequestStop();
    ASSERT_TRUE(PumpUntil([](const PostedMessage& m) {
        return m.message == WM_WORKER_STOPPED && m.wParam == kRecordWorkerId;
    }));
    const std::size_t progressBefore = Count(WM_CONV_PROGRESS);
    converter_->RequestStop();  // while the converter is still held with buffers waiting
    sink_.OpenGate();
    ASSERT_TRUE(PumpUntil([](const PostedMessage& m) {
        return m.message == WM_WORKER_STOPPED && m.wParam == kConvertWorkerId;
    }));

    const auto chunk = ReadDataChunk(FilePath());
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->bytes.size(), recorder_->Position()) << "every handed-over byte is in the file";
    EXPECT_TRUE(IsCounterStream(chunk->bytes, 0));
    EXPECT_GE(Count(WM_CONV_PROGRESS) - progressBefore, 4u) << "the waiting buffers were converted";
    // The final drain's report is the last one before the stop completion.
    ASSERT_GE(log_.size(), 2u);
    EXPECT_EQ(log_[log_.size() - 2], (PostedMessage{WM_CONV_PROGRESS, 0, 0}));
    EXPECT_EQ(recorder_->LostPieces(), 0);
}

class StopRightAfterStart : public ConvertFixture,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(StopRightAfterStart, LosesNothing) {
    Make(CounterOptions(GetParam(), 6));
    std::ofstream(FilePath()).close();
    StartRecording();
    StopRecording();
    const std::uint64_t position = recorder_->Position();
    EXPECT_EQ(converter_->TotalBytes(), position);
    if (position == 0) {
        EXPECT_FALSE(test::FileExists(FilePath())) << "an empty recording leaves no file";
    } else {
        const auto chunk = ReadDataChunk(FilePath());
        ASSERT_TRUE(chunk);
        EXPECT_EQ(chunk->bytes.size(), position);
        EXPECT_TRUE(IsCounterStream(chunk->bytes, 0));
    }
    EXPECT_EQ(recorder_->LostPieces(), 0);
    EXPECT_EQ(boxes_.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Engine, StopRightAfterStart, ::testing::Values("speed=1", "speed=max"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "speed=1" ? "RealTime"
                                                                          : "AsFastAsQueued";
                         });

TEST_F(StopRules, StalledConverterLetsTheRecorderCountLostPiecesAndTheFileStillCloses) {
    Make(CounterOptions("speed=20", 4));
    StartRecording();
    ASSERT_TRUE(RecordUntil(ring_.bufferSize));
    sink_.CloseGate();
    ASSERT_TRUE(sink_.WaitUntilHeld(kConvertWaitMs));
    ASSERT_TRUE(PumpUntil([&](const PostedMessage& m) {
        return m.message == WM_REC_POSITION && recorder_->LostPieces() > 0;
    })) << "the recorder counted no lost piece";
    sink_.OpenGate();
    ASSERT_TRUE(RecordUntil(recorder_->Position() + 2ull * ring_.bufferSize));
    StopRecording();

    EXPECT_GT(recorder_->LostPieces(), 0);
    EXPECT_EQ(boxes_.Count(), 0u);
    const auto chunk = ReadDataChunk(FilePath());
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->declaredSize, chunk->bytes.size());
    EXPECT_EQ(chunk->declaredSize, converter_->TotalBytes());
    EXPECT_TRUE(chunk->hasInfoList);
    // What was recorded is in order, with gaps only where pieces were lost.
    ASSERT_EQ(chunk->bytes.size() % 4, 0u);
    for (std::size_t i = 4; i < chunk->bytes.size(); i += 4) {
        ASSERT_GT(test::U32At(chunk->bytes, i), test::U32At(chunk->bytes, i - 4)) << "at " << i;
    }
    if (HaveFfmpeg()) {
        const test::ProbeResult probe = test::Probe(FilePath());
        EXPECT_EQ(probe.exitCode, 0) << probe.output;
        EXPECT_EQ(probe.durationTs * 4, static_cast<std::int64_t>(chunk->declaredSize));
    }
}

}  // namespace
}  // namespace tw::testing
