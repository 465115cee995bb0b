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
