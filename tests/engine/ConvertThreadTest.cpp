// The conversion thread with the recording thread on the built-in test input: recordings in
// every main format read back with ffprobe/ffmpeg, pre-record mode, the stop rules, a stalled
// converter, splitting, periodic flushing and write failures.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "engine/CConvertThread.h"
#include "formats/WaveFormatRecord.h"
#include "output/CRecordingOutput.h"
#include "output/CWaveHeader.h"
#include "platform/codec/CodecResult.h"
#include "platform/codec/CodecStream.h"
#include "platform/files/FaultInjection.h"
#include "platform/files/File.h"
#include "tests/RequireTools.h"
#include "tests/engine/ConvertTestSupport.h"
#include "tests/output/OutputTestSupport.h"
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
    const char* codecName;         // what ffprobe calls it
    std::uint32_t frameSamples;    // the codec's frame: the length tolerance
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class RecordFormat : public ConvertFixture, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RecordFormat, ToneRecordingDecodesToTheRecordedLengthAndTone) {
    if (!HaveFfmpeg()) TW_SKIP_WITHOUT_TOOL("ffmpeg and ffprobe are needed to read the file back");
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

// The conversion thread hands the codec the ring's buffers as they are and keeps only the
// codec's remainder between them: the file's data must be exactly what the codec makes of the
// whole captured stream in one piece, for codecs whose frames do not divide a buffer, with a
// delay (MP3), and with a last buffer only partly filled at the stop.
class WholeStream : public ConvertFixture, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(WholeStream, FileDataIsTheCodecOutputOfTheWholeCapturedStream) {
    const FormatCase& c = GetParam();
    RigOptions options;
    options.output = c.tag == WAVE_FORMAT_PCM
                         ? RigOptions::PcmOutput(c.sampleRate, c.channels, 16)
                         : FindOutputFormat(c.tag, c.sampleRate, c.channels, c.avgBytesPerSec);
    ASSERT_NE(options.output.format.wFormatTag, 0);
    // Noise, 1.3 s of it looped, so the loop and the codec's frames fall inside buffers.
    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::uint32_t frameBytes = 2u * c.channels;
    std::vector<std::uint8_t> noise(static_cast<std::size_t>(c.sampleRate * 13 / 10) * frameBytes);
    for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
    const std::string raw = dir_.File("noise.raw");
    {
        std::ofstream out(raw, std::ios::binary);
        out.write(reinterpret_cast<const char*>(noise.data()),
                  static_cast<std::streamsize>(noise.size()));
    }
    options.input = "file:" + raw + ",speed=max";
    Make(options);
    ASSERT_EQ(Capture().nSamplesPerSec, c.sampleRate);
    ASSERT_EQ(Capture().nChannels, c.channels);
    StartRecording();
    // Up to a point inside a buffer; the recorder stops wherever the input then is.
    std::uniform_int_distribution<std::uint64_t> stopAt(2ull * ring_.bufferSize,
                                                        4ull * ring_.bufferSize);
    ASSERT_TRUE(RecordUntil(stopAt(random)));
    StopRecording();
    EXPECT_EQ(boxes_.Count(), 0u);
    // (The input fills only queued buffers, so nothing is lost however slowly the workers
    // run; the recorder's count of a device run dry says nothing here. The data below shows
    // every byte.)

    const std::uint64_t captured = recorder_->Position();
    std::vector<std::uint8_t> stream(static_cast<std::size_t>(captured));
    for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = noise[i % noise.size()];
    std::unique_ptr<codec::CodecStream> reference;
    ASSERT_EQ(codec::CodecStream::Open(reference, RecordBytes(Capture()),
                                       RecordBytes(options.output), codec::StreamMode::Quality),
              codec::kOk);
    std::vector<std::uint8_t> expected(reference->MaxOutputBytes(stream.size()));
    std::size_t used = 0, produced = 0;
    ASSERT_EQ(reference->Convert(stream.data(), stream.size(), expected.data(), expected.size(),
                                 codec::kConvertEnd, used, produced),
              codec::kOk);
    expected.resize(produced);

    const auto chunk = ReadDataChunk(FilePath());
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->bytes.size(), expected.size()) << captured << " bytes captured";
    const auto differ =
        std::mismatch(chunk->bytes.begin(), chunk->bytes.end(), expected.begin(), expected.end());
    EXPECT_TRUE(differ.first == chunk->bytes.end() && differ.second == expected.end())
        << "first difference at byte " << (differ.first - chunk->bytes.begin()) << " of "
        << expected.size() << " (" << captured << " bytes captured)";
}

INSTANTIATE_TEST_SUITE_P(
    Engine, WholeStream,
    ::testing::Values(FormatCase{"pcm", WAVE_FORMAT_PCM, 22050, 2, 0, "pcm_s16le", 1},
                      FormatCase{"ima_adpcm", 0x11, 22050, 2, 0, "adpcm_ima_wav", 1017},
                      FormatCase{"ms_adpcm", 0x02, 44100, 2, 0, "adpcm_ms", 2036},
                      FormatCase{"gsm", 0x31, 8000, 1, 0, "gsm_ms", 320},
                      FormatCase{"alaw", 0x06, 44100, 2, 0, "pcm_alaw", 1},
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
    // Half a second per buffer: the converter, which takes each buffer as it comes, is
    // then hardly ever more than one buffer behind at the switch, even on a loaded machine.
    RigOptions options = CounterOptions("speed=2", 12);  // TotalBuffTime 5 + BeReadyTime 5 + 2
    options.holdCount = 6;                               // BeReadyTime 5 + 1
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
    EXPECT_GE(firstBuffer + 6, before / second)
        << "switched while filling buffer " << before / second << " to " << after / second;
    EXPECT_LE(firstBuffer + 5, after / second)
        << "switched while filling buffer " << before / second << " to " << after / second;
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

    // The held buffers are forgotten: the next recording gets the whole ring again.
    converter_->SetBufferMode(0);
    filePath_ = dir_.File("next.wav");
    StartRecording();
    ASSERT_TRUE(RecordUntil(3ull * ring_.bufferSize));
    StopRecording();
    EXPECT_EQ(boxes_.Count(), 0u);
    const auto next = ReadDataChunk(FilePath());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->bytes.size(), recorder_->Position());
    EXPECT_TRUE(IsCounterStream(next->bytes, 0));
    EXPECT_EQ(recorder_->LostPieces(), 0);
}

// ---- the stop ----------------------------------------------------------------------------

using StopRules = ConvertFixture;

TEST_F(StopRules, StopWhileFilledBuffersWaitConvertsThemAllFirst) {
    Make(CounterOptions("speed=10", 12));
    StartRecording();
    ASSERT_TRUE(RecordUntil(ring_.bufferSize));
    sink_.CloseGate();
    ASSERT_TRUE(sink_.WaitUntilHeld()) << "the converter took no buffer";
    ASSERT_TRUE(RecordUntil(recorder_->Position() + 4ull * ring_.bufferSize));
    recorder_->RequestStop();
    ASSERT_TRUE(PumpUntil(
        [](const PostedMessage& m) {
            return m.message == WM_WORKER_STOPPED && m.wParam == kRecordWorkerId;
        },
        "the recorder to stop"));
    const std::size_t progressBefore = Count(WM_CONV_PROGRESS);
    converter_->RequestStop();  // while the converter is still held with buffers waiting
    sink_.OpenGate();
    ASSERT_TRUE(PumpUntil(
        [](const PostedMessage& m) {
            return m.message == WM_WORKER_STOPPED && m.wParam == kConvertWorkerId;
        },
        "the converter to stop"));

    const auto chunk = ReadDataChunk(FilePath());
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->bytes.size(), recorder_->Position())
        << "every handed-over byte is in the file";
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
    // The as-fast-as-queued input fills every queued buffer at once, so the recorder may
    // find none left at the device (a lost piece by its count) without any audio missing:
    // the stream check above is what counts there.
    if (std::string(GetParam()) == "speed=1") {
        EXPECT_EQ(recorder_->LostPieces(), 0);
    }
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
    ASSERT_TRUE(sink_.WaitUntilHeld());
    ASSERT_TRUE(PumpUntil(
        [&](const PostedMessage& m) {
            return m.message == WM_REC_POSITION && recorder_->LostPieces() > 0;
        },
        "a lost piece"))
        << "the recorder counted no lost piece";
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

namespace tw::testing {
namespace {

// ---- splitting and flushing ----------------------------------------------------------------

struct SplitCase {
    const char* name;
    std::uint16_t tag;  // PCM or IMA ADPCM, 8000 Hz stereo
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class Splitting : public ConvertFixture, public ::testing::WithParamInterface<SplitCase> {};

std::vector<std::string> PartsOf(const std::string& first) {
    std::vector<std::string> parts{first};
    for (std::uint32_t n = 1; test::FileExists(PartName(first, n)); ++n) {
        parts.push_back(PartName(first, n));
    }
    return parts;
}

TEST_P(Splitting, PartsJoinToTheUnsplitRecordingAndOnlyTheLastHasTheInfoList) {
    RigOptions options = CounterOptions("speed=20", 8);
    if (GetParam().tag != WAVE_FORMAT_PCM)
        options.output = FindOutputFormat(GetParam().tag, 8000, 2);
    options.splitSize = options.output.format.nAvgBytesPerSec * 3 / 2;  // two results a part
    Make(options);
    StartRecording();
    ASSERT_TRUE(RecordUntil(5ull * ring_.bufferSize + 1234));
    StopRecording();
    ASSERT_EQ(boxes_.Count(), 0u);

    const std::vector<std::string> parts = PartsOf(FilePath());
    ASSERT_GE(parts.size(), 3u);
    std::vector<std::uint8_t> joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto chunk = ReadDataChunk(parts[i]);
        ASSERT_TRUE(chunk) << parts[i];
        EXPECT_EQ(chunk->declaredSize, chunk->bytes.size()) << parts[i];
        EXPECT_EQ(chunk->hasInfoList, i + 1 == parts.size()) << parts[i];
        joined.insert(joined.end(), chunk->bytes.begin(), chunk->bytes.end());
    }
    EXPECT_EQ(Count(WM_FILE_SPLIT, 0), parts.size() - 1);
    EXPECT_EQ(Count(WM_FILE_SPLIT, -1), 0u);
    EXPECT_EQ(converter_->TotalBytes(), joined.size());
    EXPECT_EQ(converter_->GetFileName(), parts.back());

    // The same input recorded without splitting: the counter stream up to the position,
    // converted in one-second pieces as the converter takes them.
    std::vector<std::uint8_t> input(recorder_->Position());
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = wavein::CounterByte(i);
    std::unique_ptr<codec::CodecStream> stream;
    ASSERT_EQ(codec::CodecStream::Open(stream, RecordBytes(Capture()),
                                       RecordBytes(converter_->Formats().output),
                                       codec::StreamMode::Quality),
              0);
    const std::vector<std::uint8_t> unsplit =
        codec::test::ConvertInPieces(*stream, input, ring_.bufferSize);
    EXPECT_EQ(joined.size(), unsplit.size());
    EXPECT_TRUE(joined == unsplit) << "the parts' audio differs from the unsplit recording";
}

INSTANTIATE_TEST_SUITE_P(Engine, Splitting,
                         ::testing::Values(SplitCase{"pcm", WAVE_FORMAT_PCM},
                                           SplitCase{"ima_adpcm", 0x11}),
                         [](const ::testing::TestParamInfo<SplitCase>& info) {
                             return info.param.name;
                         });

class ClosePeriod : public ConvertFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ClosePeriod, HeaderFollowsTheDataOnlyWhenFlushedEverySecond) {
    const int closePeriod = GetParam();
    RigOptions options = CounterOptions("speed=4", 8);
    options.closePeriod = closePeriod;
    Make(options);
    StartRecording();
    std::uint32_t lastDeclared = 0;
    for (int round = 0; round < 3; ++round) {
        // Held right after a buffer was written (and flushed, when due), the converter leaves
        // the file alone while it is read.
        sink_.CloseGate();
        ASSERT_TRUE(sink_.WaitUntilHeld());
        const auto chunk = ReadDataChunk(FilePath());
        const std::uint64_t written = converter_->TotalBytes();
        test::ProbeResult probe;
        if (closePeriod != 0 && HaveFfmpeg()) probe = test::Probe(FilePath());
        sink_.OpenGate();
        ASSERT_TRUE(chunk);
        ASSERT_GT(written, 0u);
        if (closePeriod == 0) {
            EXPECT_EQ(chunk->declaredSize, 0u) << "no flush, the header still says empty";
            continue;
        }
        EXPECT_EQ(chunk->declaredSize, written) << "the flush describes everything written";
        EXPECT_EQ(chunk->bytes.size(), chunk->declaredSize);
        EXPECT_GT(chunk->declaredSize, lastDeclared);
        lastDeclared = chunk->declaredSize;
        if (HaveFfmpeg()) {
            EXPECT_EQ(probe.exitCode, 0) << probe.output;
            EXPECT_EQ(probe.durationTs * 4, static_cast<std::int64_t>(written));
        }
    }
    StopRecording();
    const auto chunk = ReadDataChunk(FilePath());
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->declaredSize, chunk->bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Engine, ClosePeriod, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? "Never" : "EverySecond";
                         });

}  // namespace
}  // namespace tw::testing

namespace tw::testing {
namespace {

// ---- write failures ------------------------------------------------------------------------

class WriteFailure : public ConvertFixture {
protected:
    void TearDown() override {
        files::ClearWriteFault();
        ConvertFixture::TearDown();
    }

    // Records until the converter reports a failure, then runs the stop sequence as the main
    // window does on WM_ENGINE_ERROR.
    void RecordUntilFailure() {
        StartRecording();
        ASSERT_TRUE(PumpUntil([](const PostedMessage& m) { return m.message == WM_ENGINE_ERROR; },
                              "the engine error"))
            << "the failure was not reported";
        StopRecording();
    }

    // One box under "OutFileWrite" with the file's name and the system's reason; the file is
    // still there, closed, with a header describing exactly the data on disk, which is the
    // counter stream from its start (nothing written was lost).
    void ExpectCleanFailure(int errorCode, const std::string& path) {
        EXPECT_EQ(Count(WM_ENGINE_ERROR), 1u);
        ASSERT_TRUE(boxes_.WaitForCount(1, kConvertWaitMs));
        const std::vector<ShownBox> shown = boxes_.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "Tapewise - OutFileWrite");
        EXPECT_EQ(shown[0].text, path + "\n\n" + std::strerror(errorCode));
        EXPECT_EQ(converter_->GetState(), CConvertThread::kStateIdle);

        const auto chunk = ReadDataChunk(path);
        ASSERT_TRUE(chunk) << "the file is gone or has no data chunk";
        EXPECT_GT(chunk->bytes.size(), 0u);
        EXPECT_EQ(chunk->declaredSize, chunk->bytes.size());
        EXPECT_TRUE(IsCounterStream(chunk->bytes, 0));
        if (HaveFfmpeg()) {
            const test::ProbeResult probe = test::Probe(path);
            EXPECT_EQ(probe.exitCode, 0) << probe.output;
            // A write cut short by a full disk may end inside a sample frame.
            EXPECT_EQ(probe.durationTs, static_cast<std::int64_t>(chunk->declaredSize / 4));
        }
    }
};

TEST_F(WriteFailure, InjectedFullDiskIsReportedOnceAndTheFileKeepsWhatWasWritten) {
    Make(CounterOptions("speed=20", 8));
    // The header, two and a half seconds of audio, then the disk is full.
    const std::uint64_t header = CWaveHeader::HeaderSize(Capture());
    const std::uint64_t audio = 5ull * ring_.bufferSize / 2;
    files::InjectWriteFault(ENOSPC, header + audio);
    RecordUntilFailure();
    ExpectCleanFailure(ENOSPC, FilePath());
    const auto chunk = ReadDataChunk(FilePath());
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->bytes.size(), audio) << "everything that fitted is kept";

    // Room again: the next recording starts clean, with every buffer back at the recorder.
    files::ClearWriteFault();
    boxes_.Clear();
    filePath_ = dir_.File("after.wav");
    StartRecording();
    ASSERT_TRUE(RecordUntil(2ull * ring_.bufferSize));
    StopRecording();
    EXPECT_EQ(boxes_.Count(), 0u);
    const auto after = ReadDataChunk(FilePath());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->bytes.size(), recorder_->Position());
    EXPECT_TRUE(IsCounterStream(after->bytes, 0));
}

TEST_F(WriteFailure, RealFullFileSystemIsReportedOnceAndTheFileStaysConsistent) {
    test::TmpfsMount small(1u << 20);
    if (!small.IsMounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << small.Error();
    filePath_ = small.File("take.wav");
    // Filled as fast as buffers are queued: nothing is lost however slowly the converter
    // runs, so the stream check below holds on a loaded machine too.
    Make(CounterOptions("speed=max", 8));
    RecordUntilFailure();
    ExpectCleanFailure(ENOSPC, FilePath());
}

}  // namespace
}  // namespace tw::testing

namespace tw::testing {
namespace {

// ---- start failures and the services ---------------------------------------------------------

using StartFailure = ConvertFixture;

TEST_F(StartFailure, StreamThatCannotOpenIsReportedAndTheStopStillCompletes) {
    RigOptions options;
    options.output = FindOutputFormat(0x55, 44100, 2, 16000);
    Make(options);
    // A recording with data first: its totals must not keep the next one's empty file.
    filePath_ = dir_.File("earlier.wav");
    StartRecording();
    ASSERT_TRUE(RecordUntil(ring_.bufferSize));
    StopRecording();
    ASSERT_GT(converter_->TotalBytes(), 0u);
    filePath_.clear();
    log_.clear();
    // An MP3 record at a rate no encoder takes.
    ConversionFormats unusable = converter_->Formats();
    unusable.output.format.nSamplesPerSec = 12345;
    converter_->SetFormats(unusable);
    // The file made for the recording, as the main window hands it over.
    files::File prepared;
    ASSERT_EQ(prepared.CreateExclusive(FilePath()), 0);
    converter_->SetOutputFile(FilePath(), std::move(prepared));
    converter_->RequestStart();
    ASSERT_TRUE(PumpUntil([](const PostedMessage& m) { return m.message == WM_ENGINE_ERROR; },
                          "the engine error"));
    StopRecording();
    EXPECT_EQ(Count(WM_WORKER_STARTED), 0u);
    ASSERT_TRUE(boxes_.WaitForCount(1, kConvertWaitMs));
    const std::vector<ShownBox> shown = boxes_.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Tapewise - acmStreamOpen");
    EXPECT_EQ(shown[0].text, "The requested operation cannot be performed.");
    EXPECT_EQ(converter_->GetState(), CConvertThread::kStateIdle);
    EXPECT_FALSE(test::FileExists(FilePath())) << "the empty file made for it is removed";

    // Only that file: one that took its name meanwhile is not the recording's to remove.
    log_.clear();
    ASSERT_EQ(prepared.CreateExclusive(FilePath()), 0);
    ASSERT_EQ(::unlink(FilePath().c_str()), 0);
    test::WriteAll(FilePath(), {7, 7, 7});
    converter_->SetOutputFile(FilePath(), std::move(prepared));
    converter_->RequestStart();
    ASSERT_TRUE(PumpUntil([](const PostedMessage& m) { return m.message == WM_ENGINE_ERROR; },
                          "the engine error"));
    StopRecording();
    EXPECT_EQ(test::ReadAll(FilePath()), (std::vector<std::uint8_t>{7, 7, 7}));
}

// Stop pressed right after Record, before the conversion thread ran its start: the start is
// called off, and the empty file made for the recording goes with it (kept open, it would stay
// locked and send the next recording to a copy's name).
TEST_F(StartFailure, AStartCalledOffByTheStopRemovesTheFileMadeForIt) {
    Make(RigOptions{});
    filePath_ = dir_.File("called-off.wav");
    files::File prepared;
    ASSERT_EQ(prepared.CreateExclusive(FilePath()), 0);
    converter_->SetOutputFile(FilePath(), std::move(prepared));
    converter_->RequestStop();  // the start was asked for and called off
    ASSERT_TRUE(PumpUntil(
        [](const PostedMessage& m) {
            return m.message == WM_WORKER_STOPPED && m.wParam == kConvertWorkerId;
        },
        "the converter's stop report"));
    EXPECT_EQ(Count(WM_WORKER_STARTED), 0u);
    EXPECT_FALSE(test::FileExists(FilePath())) << "the empty file made for it is left behind";
    EXPECT_EQ(converter_->GetState(), CConvertThread::kStateIdle);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(StartFailure, FileThatCannotBeCreatedIsReportedUnderOutFileOpen) {
    Make(RigOptions{});
    filePath_ = dir_.File("missing/take.wav");
    converter_->SetFileName(FilePath());
    converter_->RequestStart();
    ASSERT_TRUE(PumpUntil([](const PostedMessage& m) { return m.message == WM_ENGINE_ERROR; },
                          "the engine error"));
    StopRecording();
    const std::vector<ShownBox> shown = boxes_.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Tapewise - OutFileOpen");
    EXPECT_EQ(shown[0].text, FilePath() + "\n\n" + std::strerror(ENOENT));

    // The next recording starts clean: the error state is left by the start command.
    filePath_.clear();
    StartRecording();
    ASSERT_TRUE(RecordUntil(ring_.bufferSize));
    StopRecording();
    EXPECT_EQ(boxes_.Count(), 1u);
    EXPECT_TRUE(ReadDataChunk(FilePath()));
}

using Services = ConvertFixture;

TEST_F(Services, FormatServicesAnswerBesideTheRunningConverter) {
    RigOptions options;
    options.output = FindOutputFormat(0x55, 44100, 2, 16000);
    Make(options);
    std::string details, tagName;
    ASSERT_EQ(formats_->GetFormatTexts(details, tagName), 0);
    EXPECT_EQ(tagName, "MPEG Layer-3");
    EXPECT_FALSE(details.empty());
    EXPECT_EQ(formats_->IsCaptureFormatValid(), 0);
    EXPECT_EQ(Capture().wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(Capture().nSamplesPerSec, 44100u);
    EXPECT_EQ(formats_->QueryRealtime(), 0);
    formats_->SetFormatName(std::string(200, 'n'));
    EXPECT_EQ(std::string(formats_->GetFormatName()).size(), 127u);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(Services, QueryRealtimeNeedsTheEngine) {
    CConvertThread converter(&ring_);
    COutputFormat formats(nullptr, {});
    formats.SetConverterQueries({[&] { return converter.HasThread(); }, {}});
    WAVEFORMATEX capture{};
    formats.OutputFormat() = RigOptions::PcmOutput(8000, 1, 16);
    ASSERT_EQ(formats.SuggestCaptureFormat(capture), 0);
    formats.ChooserSetup(capture);
    EXPECT_EQ(converter.Start(), -1) << "no ring: no thread";
    EXPECT_EQ(formats.QueryRealtime(), -1) << "no ring, no thread: no query";
}

TEST_F(Services, DriverLookupDuringARecordingUsesTheRecordingsDriver) {
    RigOptions options;
    options.output = FindOutputFormat(0x11, 22050, 2);
    options.input = "tone,speed=10";
    Make(options);
    int idBefore = 0;
    ASSERT_EQ(formats_->GetDriverId(idBefore, true), 0);
    StartRecording();
    // The main window asks while the conversion thread converts.
    for (int i = 0; i < 20; ++i) {
        codec::DriverDetails details;
        ASSERT_EQ(formats_->GetDriverDetails(details, true), 0);
        EXPECT_FALSE(details.longName.empty());
        int id = 0;
        ASSERT_EQ(formats_->GetDriverId(id, true), 0);
        EXPECT_EQ(id, idBefore);
        ASSERT_TRUE(PumpUntil(IsProgress, "a progress report"));
    }
    StopRecording();
    int idAfter = 0;
    EXPECT_EQ(formats_->GetDriverId(idAfter, true), 0);
    EXPECT_EQ(idAfter, idBefore);
    EXPECT_EQ(boxes_.Count(), 0u);
}

}  // namespace
}  // namespace tw::testing

namespace tw::testing {
namespace {

using Lifecycle = ConvertFixture;

TEST_F(Lifecycle, SecondStartIsRefusedAndARebuiltEngineRecordsAgain) {
    Make(CounterOptions("speed=20", 6));
    EXPECT_EQ(converter_->Start(), -1) << "the running thread keeps its buffers";
    StartRecording();
    ASSERT_TRUE(RecordUntil(2ull * ring_.bufferSize));
    StopRecording();
    const auto first = ReadDataChunk(FilePath());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bytes.size(), recorder_->Position());

    // The main window's rebuild: both threads ended (recorder first), then started again.
    recorder_->Stop();
    converter_->Stop();
    EXPECT_FALSE(ring_.freeSlots) << "the last worker to stop closed the semaphores";
    ASSERT_EQ(recorder_->Start(), 0);
    ASSERT_EQ(converter_->Start(), 0);
    recorder_->SetupHeaders();
    filePath_ = dir_.File("second.wav");
    StartRecording();
    ASSERT_TRUE(RecordUntil(2ull * ring_.bufferSize));
    StopRecording();
    const auto second = ReadDataChunk(FilePath());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->bytes.size(), recorder_->Position());
    EXPECT_TRUE(IsCounterStream(second->bytes, 0));
    EXPECT_EQ(converter_->TotalBytes(), second->bytes.size());
    EXPECT_EQ(boxes_.Count(), 0u);
}

// The fmt chunk's head (tag, channels, rate, byte rate, block align, bits) of a WAV file.
std::vector<std::uint8_t> FmtHead(const std::string& path) {
    const std::vector<std::uint8_t> bytes = test::ReadAll(path);
    if (bytes.size() < 36 || test::TagAt(bytes, 12) != "fmt ") return {};
    return {bytes.begin() + 20, bytes.begin() + 36};
}

std::vector<std::uint8_t> HeadOf(const WAVEFORMATEX& format) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&format);
    return {p, p + 16};
}

// The main window may choose a format while a recording runs, and hands the converter a new
// value at every start: none of that reaches the running conversion, whose file stays the
// format it started with; the next recording is the last format handed over.
TEST_F(Lifecycle, FormatsChosenDuringARecordingReachOnlyTheNextRecording) {
    Make(CounterOptions("speed=10", 8));
    const WAVEFORMATEX started = converter_->Formats().output.format;
    const WAVEFORMATEX_EXT ima = FindOutputFormat(0x11, kCounterRate, 2);
    const WAVEFORMATEX_EXT choices[] = {
        RigOptions::PcmOutput(22050, 1, 8),
        FindOutputFormat(0x55, 44100, 2, 16000),
        FindOutputFormat(0x31, 8000, 1),
        FindOutputFormat(0x06, 22050, 1),
        ima,
    };
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(choices) - 1);

    StartRecording();
    // While the converter converts, the window chooses again and again: the services'
    // record and capture format change in place and each choice is handed over.
    for (int round = 0; round < 12; ++round) {
        formats_->OutputFormat() = choices[pick(random)];
        WAVEFORMATEX capture{};
        ASSERT_EQ(formats_->SuggestCaptureFormat(capture), 0);
        formats_->ChooserSetup(capture);
        converter_->SetFormats({capture, formats_->OutputFormat()});
        ASSERT_TRUE(PumpUntil(IsProgress, "a progress report"));
    }
    // The last choice records in the recorder's capture format, as a rebuilt engine would.
    formats_->OutputFormat() = ima;
    WAVEFORMATEX capture{};
    ASSERT_EQ(formats_->SuggestCaptureFormat(capture), 0);
    ASSERT_EQ(HeadOf(capture), HeadOf(Capture()));
    HandFormats();
    ASSERT_TRUE(RecordUntil(2ull * ring_.bufferSize));
    StopRecording();

    const auto first = ReadDataChunk(FilePath());
    ASSERT_TRUE(first);
    EXPECT_EQ(FmtHead(FilePath()), HeadOf(started)) << "seed " << seed;
    EXPECT_EQ(first->bytes.size(), recorder_->Position());
    EXPECT_EQ(first->declaredSize, first->bytes.size());
    EXPECT_TRUE(IsCounterStream(first->bytes, 0)) << "seed " << seed;
    EXPECT_EQ(boxes_.Count(), 0u);

    filePath_ = dir_.File("next.wav");
    StartRecording();
    ASSERT_TRUE(RecordUntil(3ull * ring_.bufferSize));
    StopRecording();
    EXPECT_EQ(FmtHead(FilePath()), HeadOf(ima.format));
    const auto second = ReadDataChunk(FilePath());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->declaredSize, converter_->TotalBytes());
    EXPECT_EQ(second->bytes.size(), second->declaredSize);
    if (HaveFfmpeg()) {
        const codec::test::ProbeResult probe = codec::test::Probe(FilePath());
        ASSERT_TRUE(probe.ok) << "ffprobe cannot read " << FilePath();
        EXPECT_EQ(probe.codecName, "adpcm_ima_wav");
        EXPECT_EQ(probe.sampleRate, static_cast<int>(kCounterRate));
        EXPECT_EQ(probe.channels, 2);
        std::vector<std::int16_t> samples;
        ASSERT_TRUE(DecodeMono(FilePath(), static_cast<int>(kCounterRate), samples));
        const std::uint64_t frames = recorder_->Position() / Capture().nBlockAlign;
        const std::uint64_t block = ima.format.nBlockAlign;  // more than one block's samples
        EXPECT_GE(samples.size() + block, frames);
        EXPECT_LE(samples.size(), frames + 2 * block);
    }
    EXPECT_EQ(boxes_.Count(), 0u);
}
}  // namespace
}  // namespace tw::testing
