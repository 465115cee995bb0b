// The recording thread on real ALSA: capture through the file plugin must hand the converter
// exactly the file's bytes, in order; the null device records too.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/wavein/AlsaWaveIn.h"
#include "tests/engine/EngineTestSupport.h"

namespace tw::testing {
namespace {

class RecordThreadAlsa : public RecorderFixture {
protected:
    void TearDown() override {
        RecorderFixture::TearDown();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    // A service over `pcm` (with `config`), or a skip when libasound cannot open it.
    std::shared_ptr<wavein::AlsaWaveInService> Service(const std::string& pcm,
                                                       const std::string& config,
                                                       const WAVEFORMATEX& format) {
        wavein::AlsaWaveInService::Options options;
        options.pcmNames = {pcm};
        options.extraConfig = config;
        auto service = std::make_shared<wavein::AlsaWaveInService>(options);
        sync::Event event;
        std::unique_ptr<wavein::WaveInDevice> probe;
        wavein::WaveInFormat f;
        f.channels = format.nChannels;
        f.sampleRate = format.nSamplesPerSec;
        f.avgBytesPerSec = format.nAvgBytesPerSec;
        f.blockAlign = format.nBlockAlign;
        f.bitsPerSample = format.wBitsPerSample;
        const auto result = service->Open(&probe, 0, f, &event);
        if (result == wavein::MMSYSERR_BADDEVICEID || result == wavein::MMSYSERR_NODRIVER) {
            skipReason_ = "libasound cannot open '" + pcm + "': " + service->ErrorText(result);
            return nullptr;
        }
        EXPECT_EQ(result, wavein::MMSYSERR_NOERROR) << service->ErrorText(result);
        return service;
    }
    std::filesystem::path dir_;
    std::string skipReason_;
};

TEST_F(RecordThreadAlsa, FilePluginBytesReachTheConverterExactly) {
    dir_ =
        std::filesystem::temp_directory_path() / ("tw-engine-alsa-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    const WAVEFORMATEX format = MakePcmFormat(8000, 2, 16);  // 32000-byte buffers
    std::vector<std::uint8_t> samples(40 * 32000);
    std::uint32_t x = 99;
    for (auto& b : samples) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    const auto input = dir_ / "input.raw";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size()));
    auto service = Service("tapewise_file",
                           "pcm.tapewise_file { type file slave.pcm \"null\" file \"/dev/null\" "
                           "infile \"" +
                               input.string() + "\" format \"raw\" }\n",
                           format);
    if (!service) GTEST_SKIP() << skipReason_;
    Make(service, 6, format);
    ring_.device = 1;  // the first listed device
    // The file plugin reads as fast as buffers are queued: with 20 buffers given back and 6 in
    // the ring, no more than 26 of the file's 40 seconds can be captured, however late the stop.
    consumer_->ReleaseOnly(20);
    StartRecording();
    ASSERT_TRUE(
        consumer_->WaitUntil([&] { return consumer_->TakenLocked() >= 4; }, "4 buffers taken"));
    consumer_->SetReleasing(false);
    StopRecording();
    const std::uint64_t position = recorder_->Position();
    ASSERT_TRUE(consumer_->WaitUntil([&] { return consumer_->ByteCountLocked() >= position; },
                                     "the bytes up to the position taken"));
    const std::vector<std::uint8_t> bytes = consumer_->Bytes();
    ASSERT_EQ(bytes.size(), position);
    ASSERT_GE(bytes.size(), 4u * 32000u);
    ASSERT_LE(bytes.size(), samples.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), samples.begin()))
        << "the ring received other bytes than the file's";
    EXPECT_EQ(boxes_.Count(), 0u);
}

// A capture device that fails for good in the middle of a recording, as an unplugged USB
// microphone does: the file plugin writes what it captures to /dev/full, so once its write
// buffer is full every read fails and no recovery helps. The recorder must say so once and
// stop, with what the device recorded before the failure handed on.
TEST_F(RecordThreadAlsa, DeviceThatFailsForGoodIsReportedOnceAndTheRecordingStops) {
    const WAVEFORMATEX format = MakePcmFormat(8000, 2, 16);
    auto service = Service("tapewise_failing",
                           "pcm.tapewise_failing { type file slave.pcm \"null\" "
                           "file \"/dev/full\" format \"raw\" }\n",
                           format);
    if (!service) GTEST_SKIP() << skipReason_;
    Make(service, 6, format);
    ring_.device = 1;
    StartRecording();
    ASSERT_TRUE(sink_.WaitFor(WM_ENGINE_ERROR, kWaitMs)) << "the failed device was not reported";
    const auto beforeStop = StopRecording();
    ASSERT_TRUE(boxes_.WaitForCount(1, kWaitMs));
    const ShownBox box = boxes_.Shown()[0];
    EXPECT_EQ(box.caption, "Audio input");
    EXPECT_EQ(box.text.rfind(wavein::WaveInResultText(wavein::MMSYSERR_NODRIVER), 0), 0u)
        << box.text;
    EXPECT_NE(box.text.find("'tapewise_failing' stopped working"), std::string::npos) << box.text;
    EXPECT_EQ(Count(beforeStop, WM_ENGINE_ERROR), 0u) << "one WM_ENGINE_ERROR per episode";
    // Everything the device recorded reached the converter.
    const std::uint64_t position = recorder_->Position();
    ASSERT_TRUE(consumer_->WaitUntil([&] { return consumer_->ByteCountLocked() >= position; },
                                     "the bytes up to the position taken"));
    EXPECT_EQ(consumer_->Bytes().size(), position);
    EXPECT_EQ(boxes_.Count(), 1u);
    // The device is closed: a new recording opens it again and meets the same failure.
    boxes_.Clear();
    ASSERT_TRUE(RewindConsumerAfterTheStop());
    StartRecording();
    ASSERT_TRUE(sink_.WaitFor(WM_ENGINE_ERROR, kWaitMs));
    StopRecording();
    EXPECT_TRUE(boxes_.WaitForCount(1, kWaitMs));
}

TEST_F(RecordThreadAlsa, NullDeviceRecords) {
    const WAVEFORMATEX format = MakePcmFormat(8000, 1, 8);
    auto service = Service("null", "", format);
    if (!service) GTEST_SKIP() << skipReason_;
    Make(service, 4, format);
    ring_.device = 1;
    StartRecording();
    ASSERT_TRUE(
        consumer_->WaitUntil([&] { return consumer_->TakenLocked() >= 8; }, "8 buffers taken"));
    StopRecording();
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_GE(recorder_->Position(), 8u * 8000u);
}

// The capture thread feeds the recording thread: it runs at the recording thread's priority,
// also after that changes in the middle of a recording.
TEST_F(RecordThreadAlsa, TheCaptureThreadRunsAtTheRecordingThreadsPriority) {
    const WAVEFORMATEX format = MakePcmFormat(8000, 1, 8);
    auto service = Service("null", "", format);
    if (!service) GTEST_SKIP() << skipReason_;
    Make(service, 4, format);
    ring_.device = 1;
    StartRecording();
    ASSERT_TRUE(
        consumer_->WaitUntil([&] { return consumer_->TakenLocked() >= 1; }, "a buffer taken"));
    if (!CaptureThreadFollowsThePriority()) {
        GTEST_SKIP() << "this process may not raise a thread's priority";
    }
    EXPECT_EQ(boxes_.Count(), 0u);
}

}  // namespace
}  // namespace tw::testing
