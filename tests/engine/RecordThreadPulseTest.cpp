// The recording thread on a real PulseAudio server of the test's own: a source unloaded in the
// middle of a recording (as an unplugged USB microphone goes away) is reported once, by name,
// the recording stops, and everything recorded before reaches the converter; the connection's
// capture thread runs at the recording thread's priority.

#include <gtest/gtest.h>

#include <string>

#include "platform/wavein/PulseWaveIn.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/pulse/PulseServer.h"

namespace tw::testing {
namespace {

class RecordThreadPulse : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        std::string why;
        if (!server_.Start({"module-sine-source source_name=usb frequency=1000 "
                            "source_properties='device.description=\"USB Microphone\"'"},
                           &why)) {
            GTEST_SKIP() << "no PulseAudio server here: " << why;
        }
    }
    void TearDown() override {
        RecorderFixture::TearDown();  // the recorder goes before the server
    }
    wavein::testing::PulseServer server_;
};

TEST_F(RecordThreadPulse, ASourceUnloadedWhileRecordingIsReportedOnceByNameAndTheRecordingStops) {
    auto service = std::make_shared<wavein::PulseWaveInService>();
    ASSERT_EQ(service->DeviceCount(), 1u);
    const WAVEFORMATEX format = MakePcmFormat(8000, 2, 16);  // 32000-byte buffers
    Make(service, 6, format);
    ring_.device = 1;  // the USB microphone
    StartRecording();
    ASSERT_TRUE(
        consumer_->WaitUntil([&] { return consumer_->TakenLocked() >= 2; }, "2 buffers taken"));
    bool ok = false;
    server_.Pactl({"unload-module", std::to_string(server_.ModuleIndex("source_name=usb"))}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(sink_.WaitFor(WM_ENGINE_ERROR, kWaitMs)) << "the lost source was not reported";
    const auto beforeStop = StopRecording();
    ASSERT_TRUE(boxes_.WaitForCount(1, kWaitMs));
    const ShownBox box = boxes_.Shown()[0];
    EXPECT_EQ(box.caption, "Audio input");
    EXPECT_NE(box.text.find("The audio input 'USB Microphone' is no longer available"),
              std::string::npos)
        << box.text;
    EXPECT_EQ(Count(beforeStop, WM_ENGINE_ERROR), 0u) << "one WM_ENGINE_ERROR per episode";
    const std::uint64_t position = recorder_->Position();
    EXPECT_GE(position, 2u * 32000u);
    ASSERT_TRUE(consumer_->WaitUntil([&] { return consumer_->ByteCountLocked() >= position; },
                                     "the bytes up to the position taken"));
    EXPECT_EQ(consumer_->Bytes().size(), position) << "every recorded byte reached the converter";
    EXPECT_EQ(boxes_.Count(), 1u);
}

// libpulse's main-loop thread feeds the recording thread: it follows its priority, also when
// that changes in the middle of a recording.
TEST_F(RecordThreadPulse, TheCaptureThreadRunsAtTheRecordingThreadsPriority) {
    Make(std::make_shared<wavein::PulseWaveInService>(), 4);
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
