// The wave input contract the recording thread relies on, run against every implementation
// that can be opened here: the built-in test input, ALSA's null device and a PulseAudio server
// the test starts for itself (device 0 there is the monitor of its null sink).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/wavein/AlsaWaveIn.h"
#include "platform/wavein/PulseWaveIn.h"
#include "platform/wavein/TestWaveIn.h"
#include "tests/platform/wavein/WaveInTestSupport.h"
#include "tests/support/pulse/PulseServer.h"

namespace tw::wavein {
namespace {

using testing::Buffers;
using testing::IsDone;
using testing::Pcm;
using testing::WaitDone;

// One row of the suite. The service is made by a function rather than stored, so nothing is
// constructed until SetUp calls it, after any server it needs is running.
struct Implementation {
    std::string name;
    std::function<std::shared_ptr<WaveInService>()> make;
};

// GoogleTest prints a failing test's parameter through this operator.
std::ostream& operator<<(std::ostream& out, const Implementation& i) { return out << i.name; }

// Opens device 0 of the implementation under test as 16-bit mono at 8000 Hz, 16,000 bytes a
// second, so the 1600-byte buffers used throughout hold 100 ms each.
class WaveInContract : public ::testing::TestWithParam<Implementation> {
protected:
    void SetUp() override {
        if (GetParam().name == "Pulse") {
            std::string why;
            // The server has to be up before make() and Open below. If it cannot start, the skip
            // leaves SetUp at once and the test body does not run.
            if (!server_.Start({"module-null-sink sink_name=speakers"}, &why)) {
                GTEST_SKIP() << "no PulseAudio server here: " << why;
            }
        }
        service_ = GetParam().make();
        const MMRESULT result = service_->Open(&device_, 0, Pcm(8000, 1, 16), &event_);
        // Only the ALSA null device may turn a failed open into a skip; for the others the
        // assertion below makes it a failure.
        if (result != MMSYSERR_NOERROR && GetParam().name == "AlsaNull") {
            GTEST_SKIP() << "libasound cannot open its null device: "
                         << service_->ErrorText(result);
        }
        ASSERT_EQ(result, MMSYSERR_NOERROR) << service_->ErrorText(result);
        EXPECT_TRUE(event_.IsSet()) << "the open is signalled";
        // Clears the signal of the open, so that a test that finds the event set after Reset or
        // Close knows it came from that call.
        event_.Reset();
    }

    void Queue(Buffers& buffers) {
        for (WAVEHDR& h : buffers.headers) {
            ASSERT_EQ(device_->PrepareHeader(&h), MMSYSERR_NOERROR);
            ASSERT_EQ(device_->AddBuffer(&h), MMSYSERR_NOERROR);
        }
    }

    testing::PulseServer server_;  // declared first: ends after the device
    std::shared_ptr<WaveInService> service_;
    sync::Event event_;
    std::unique_ptr<WaveInDevice> device_;
};

TEST_P(WaveInContract, FillsQueuedBuffersInOrderAndCountsTheirBytes) {
    Buffers buffers(4, 1600);
    Queue(buffers);
    ASSERT_EQ(device_->Start(), MMSYSERR_NOERROR);
    for (const WAVEHDR& h : buffers.headers) {
        ASSERT_TRUE(WaitDone(event_, h));
        EXPECT_EQ(h.dwBytesRecorded, 1600u);
        EXPECT_FALSE(HeaderFlags(h) & WHDR_INQUEUE);
    }
    std::uint32_t position = 0;
    ASSERT_EQ(device_->GetPositionBytes(&position), MMSYSERR_NOERROR);
    // Four buffers of 1600 bytes give 6400. The device is still started here, but with its queue
    // empty the position must stand still; the reset then returns it to 0.
    EXPECT_EQ(position, 4u * 1600u) << "nothing is counted without a buffer to record into";
    ASSERT_EQ(device_->Reset(), MMSYSERR_NOERROR);
    ASSERT_EQ(device_->GetPositionBytes(&position), MMSYSERR_NOERROR);
    EXPECT_EQ(position, 0u);
}

TEST_P(WaveInContract, ChecksHeaderStates) {
    Buffers buffers(1, 1600);
    WAVEHDR& h = buffers.headers[0];
    EXPECT_EQ(device_->AddBuffer(&h), WAVERR_UNPREPARED);
    // This header was given no memory or length, and preparing it must fail.
    WAVEHDR empty;
    EXPECT_EQ(device_->PrepareHeader(&empty), MMSYSERR_INVALPARAM);
    ASSERT_EQ(device_->PrepareHeader(&h), MMSYSERR_NOERROR);
    EXPECT_TRUE(HeaderFlags(h) & WHDR_PREPARED);
    ASSERT_EQ(device_->AddBuffer(&h), MMSYSERR_NOERROR);
    // While the header is queued the device owns it: adding it again, unpreparing it and closing
    // the device are all refused with the same code. Reset gives it back, and only then does
    // UnprepareHeader clear its flag.
    EXPECT_EQ(device_->AddBuffer(&h), WAVERR_STILLPLAYING);
    EXPECT_EQ(device_->UnprepareHeader(&h), WAVERR_STILLPLAYING);
    EXPECT_EQ(device_->Close(), WAVERR_STILLPLAYING) << "a device with queued buffers stays open";
    ASSERT_EQ(device_->Reset(), MMSYSERR_NOERROR);
    EXPECT_EQ(device_->UnprepareHeader(&h), MMSYSERR_NOERROR);
    EXPECT_FALSE(HeaderFlags(h) & WHDR_PREPARED);
}

TEST_P(WaveInContract, ResetHandsBackEveryQueuedBuffer) {
    Buffers buffers(3, 1600);
    Queue(buffers);
    // The device was never started, so the buffers come back done with 0 bytes. A stop, by
    // contrast, leaves empty buffers in the queue.
    ASSERT_EQ(device_->Reset(), MMSYSERR_NOERROR);
    EXPECT_TRUE(event_.IsSet());
    for (const WAVEHDR& h : buffers.headers) {
        EXPECT_TRUE(IsDone(h));
        EXPECT_EQ(h.dwBytesRecorded, 0u);
    }
}

TEST_P(WaveInContract, StopWithoutRecordedBytesKeepsTheQueueAndStartGoesOn) {
    Buffers buffers(2, 1600);
    Queue(buffers);
    ASSERT_EQ(device_->Stop(), MMSYSERR_NOERROR);
    EXPECT_FALSE(IsDone(buffers.headers[0])) << "an empty buffer is not handed back by a stop";
    // The buffers are not queued again: the start must go on with those the stop left. Waiting for
    // the second is enough, since the first is filled before it.
    ASSERT_EQ(device_->Start(), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitDone(event_, buffers.headers[1]));
    EXPECT_EQ(buffers.headers[0].dwBytesRecorded, 1600u);
}

TEST_P(WaveInContract, CloseSignalsAndEndsTheHandle) {
    ASSERT_EQ(device_->Close(), MMSYSERR_NOERROR);
    EXPECT_TRUE(event_.IsSet());
    std::uint32_t position = 0;
    // The object still exists after the close, but calls on it must answer with an invalid handle,
    // a second close included.
    EXPECT_EQ(device_->GetPositionBytes(&position), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(device_->Start(), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(device_->Close(), MMSYSERR_INVALHANDLE);
}

TEST_P(WaveInContract, DestroyingAnOpenDeviceWithQueuedBuffersIsSafe) {
    Buffers buffers(3, 1600);
    Queue(buffers);
    ASSERT_EQ(device_->Start(), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitDone(event_, buffers.headers[0]));
    // The first buffer is done and others may still be queued. The destructor has to hand those
    // back before it returns, because their memory belongs to the test and goes soon after.
    device_.reset();
    for (const WAVEHDR& h : buffers.headers) EXPECT_TRUE(IsDone(h));
}

// The names do more than label the tests: SetUp compares them with "Pulse" and "AlsaNull" to start
// the server or allow a skip, so a rename must be made in both places. GoogleTest also accepts
// only letters, digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(
    Implementations, WaveInContract,
    ::testing::Values(
        Implementation{"TestInput",
                       [] { return std::make_shared<TestWaveInService>("counter,speed=max"); }},
        Implementation{"AlsaNull",
                       [] {
                           AlsaWaveInService::Options options;
                           // With this as the only name listed, device 0 is the null device,
                           // whatever sound hardware the machine has.
                           options.pcmNames = {"null"};
                           return std::make_shared<AlsaWaveInService>(options);
                       }},
        Implementation{"Pulse", [] { return std::make_shared<PulseWaveInService>(); }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tw::wavein
