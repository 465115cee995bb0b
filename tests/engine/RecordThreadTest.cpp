// The recording thread on the built-in test input: what reaches the converter, the position,
// pause, stop, lost pieces, the restart before the device position wraps, and its failures.

#include <gtest/gtest.h>

#include "engine/EngineErrorReport.h"
#include "platform/sync/Clock.h"
#include "resources/StringTable.h"
#include "tests/engine/EngineTestSupport.h"

namespace tw::testing {
namespace {

using wavein::TestInputControl;
using wavein::WaveInCall;

// The two wrap tests use this as their unit for placing the device's start position below the
// 32-bit limit of 4294967295. At speed=2 a buffer takes half a second, so at normal speed it takes
// one second.
constexpr std::uint32_t kBufferBytes = 8000;

class RecordThread : public RecorderFixture {};

TEST_F(RecordThread, HandsOnEveryRecordedByteInOrder) {
    MakeTestInput("counter,speed=max");
    StartRecording();
    ASSERT_TRUE(
        consumer_->WaitUntil([&] { return consumer_->TakenLocked() >= 20; }, "20 buffers taken"));
    StopRecording();
    // The buffers the stop handed back arrive after the completion; then the converter has
    // exactly what the device recorded.
    const std::uint64_t position = recorder_->Position();
    ASSERT_TRUE(consumer_->WaitUntil([&] { return consumer_->ByteCountLocked() >= position; },
                                     "the bytes up to the position taken"));
    const std::vector<std::uint8_t> bytes = consumer_->Bytes();
    EXPECT_EQ(bytes.size(), position);
    EXPECT_TRUE(IsCounterStream(bytes));
    EXPECT_GE(scope_.draws.load(), 20);
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(Count(sink_.Drain(), WM_ENGINE_ERROR), 0u);
}

// A capture that stalls loses audio inside the device (an overrun): the recording must count
// it as a lost piece, and the stream shows exactly that much missing at that place, nothing
// more. (A recorder that falls behind its paced input would lose pieces of its own as well,
// so the count is at least the one.)
TEST_F(RecordThread, AnOverrunInsideTheDeviceIsALostPieceAndOnlyItsBytesAreMissing) {
    constexpr std::uint64_t kAt = 3 * kBufferBytes + 1234;
    constexpr std::uint32_t kLost = 2 * kBufferBytes + 100;
    MakeTestInput("counter,speed=20");
    control_->ScheduleOverrun(kAt, kLost);
    StartRecording();
    ASSERT_TRUE(
        consumer_->WaitUntil([&] { return consumer_->TakenLocked() >= 12; }, "12 buffers taken"));
    StopRecording();
    const std::uint64_t position = recorder_->Position();
    ASSERT_TRUE(consumer_->WaitUntil([&] { return consumer_->ByteCountLocked() >= position; },
                                     "the bytes up to the position taken"));
    const std::vector<std::uint8_t> bytes = consumer_->Bytes();
    ASSERT_EQ(bytes.size(), position);
    EXPECT_GE(recorder_->LostPieces(), 1);
    std::size_t gap = 0;
    while (gap < bytes.size() && bytes[gap] == wavein::CounterByte(gap)) ++gap;
    ASSERT_LT(gap, bytes.size()) << "no audio is missing";
    EXPECT_GE(gap, kAt);
    EXPECT_LT(gap, kAt + kBufferBytes);
    const std::vector<std::uint8_t> rest(bytes.begin() + static_cast<std::ptrdiff_t>(gap),
                                         bytes.end());
    EXPECT_TRUE(IsCounterStream(rest, gap + kLost));
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(RecordThread, StartWhileCapturingCompletesAndChangesNothing) {
    MakeTestInput("counter,speed=50");
    StartRecording();
    // Sampled once capturing has begun, so the comparison below sees just the effect of the second
    // request. The second start must still be answered, or a caller waiting for its completion
    // would hang.
    const std::uint32_t opens = control_->Calls(WaveInCall::Open);
    recorder_->RequestStart();
    ASSERT_TRUE(sink_.WaitFor(WM_WORKER_STARTED, kWaitMs, kRecordWorkerId));
    EXPECT_EQ(control_->Calls(WaveInCall::Open), opens);
    StopRecording();
}

TEST_F(RecordThread, PositionGrowsAndTheStopPostsTheLastOne) {
    MakeTestInput("counter,speed=100");
    StartRecording();
    std::uint64_t last = 0;
    for (int i = 0; i < 3; ++i) {
        const std::uint64_t position = NextPosition();
        EXPECT_GE(position, last);
        last = position;
    }
    EXPECT_GT(last, 0u);
    const auto before = StopRecording();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.back().message, WM_REC_POSITION) << "the stop posts the final position";
    // Nothing more while stopped, even as the returned buffers are collected.
    ASSERT_TRUE(consumer_->WaitUntil([&] { return consumer_->TakenLocked() == Queued(); },
                                     "every queued buffer taken"));
    EXPECT_EQ(Count(sink_.Drain(), WM_REC_POSITION), 0u);
}

TEST_F(RecordThread, PauseHandsOnThePartBufferAndResumeGoesOn) {
    MakeTestInput("counter,speed=20");
    StartRecording();
    NextPosition();
    recorder_->RequestPause();
    auto paused = sink_.WaitFor(WM_WORKER_PAUSED, kWaitMs, kRecordWorkerId);
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->lParam, 1);
    EXPECT_EQ(recorder_->Status(), CRecordThread::kStatusPaused);
    const std::uint64_t atPause = recorder_->Position();
    ASSERT_TRUE(consumer_->WaitUntil([&] { return consumer_->ByteCountLocked() == atPause; },
                                     "the bytes up to the pause taken"))
        << "the buffer being filled reached the converter at the pause";

    recorder_->RequestPause();
    paused = sink_.WaitFor(WM_WORKER_PAUSED, kWaitMs, kRecordWorkerId);
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->lParam, 0);
    // Resumed, and capturing again as soon as the next buffer is queued.
    EXPECT_TRUE(recorder_->Status() == CRecordThread::kStatusResumed ||
                recorder_->Status() == CRecordThread::kStatusCapturing);
    while (NextPosition() <= atPause) {
        ASSERT_FALSE(::testing::Test::HasFailure()) << "no progress after the resume";
    }
    StopRecording();
    const std::uint64_t position = recorder_->Position();
    ASSERT_TRUE(consumer_->WaitUntil([&] { return consumer_->ByteCountLocked() >= position; },
                                     "the bytes up to the position taken"));
    EXPECT_TRUE(IsCounterStream(consumer_->Bytes())) << "nothing recorded while paused";
}

TEST_F(RecordThread, StopWhilePausedResumesFirst) {
    MakeTestInput("tone,speed=20");
    StartRecording();
    recorder_->RequestPause();
    // Taking this message out of the sink leaves the resume as the one WM_WORKER_PAUSED that can
    // appear among the messages before the stop's completion.
    ASSERT_TRUE(sink_.WaitFor(WM_WORKER_PAUSED, kWaitMs, kRecordWorkerId));
    const auto before = StopRecording();
    ASSERT_EQ(Count(before, WM_WORKER_PAUSED), 1u);
    for (const auto& m : before) {
        if (m.message == WM_WORKER_PAUSED) {
            EXPECT_EQ(m.wParam, kRecordWorkerId);
            // Zero means resumed: the window is told that the pause ended before it is told that
            // recording stopped.
            EXPECT_EQ(m.lParam, 0);
        }
    }
}

TEST_F(RecordThread, LostPiecesCountedWhenTheConverterStopsGivingBuffersBack) {
    MakeTestInput("counter,speed=100");
    consumer_->SetReleasing(false);
    StartRecording();
    ASSERT_TRUE(
        consumer_->WaitUntil([&] { return consumer_->TakenLocked() == 6; }, "6 buffers taken"));
    // The last queued buffer came back with none behind it.
    while (recorder_->LostPieces() == 0) ASSERT_TRUE(sink_.WaitFor(WM_REC_POSITION, kWaitMs));
    EXPECT_EQ(recorder_->LostPieces(), 1);
    consumer_->SetReleasing(true);
    ASSERT_TRUE(
        consumer_->WaitUntil([&] { return consumer_->TakenLocked() >= 12; }, "12 buffers taken"));
    StopRecording();
    EXPECT_GE(recorder_->LostPieces(), 1);
}

TEST_F(RecordThread, NoLostPiecesForBuffersCollectedAfterTheStop) {
    MakeTestInput("counter,speed=2");  // half a second per buffer
    StartRecording();
    NextPosition();  // the first buffer is back; the other five are queued
    EXPECT_GE(recorder_->Pending(), 5);
    StopRecording();
    EXPECT_EQ(recorder_->Pending(), 0) << "all handed on before the stop completed";
    EXPECT_GE(control_->Calls(WaveInCall::AddBuffer), 6u);
    ASSERT_TRUE(consumer_->WaitUntil([&] { return consumer_->TakenLocked() == Queued(); },
                                     "every queued buffer taken"));
    EXPECT_EQ(recorder_->LostPieces(), 0);
}

TEST_F(RecordThread, RestartsTheDeviceBeforeItsPositionWraps) {
    MakeTestInput("counter,speed=max");
    const std::uint32_t start = 4294967295u - 16 * kBufferBytes - 3 * kBufferBytes;
    control_->SetStartPosition(start);
    StartRecording();
    std::uint64_t last = 0;
    while (last <= 4294967296ull + 5 * kBufferBytes) {
        const std::uint64_t position = NextPosition();
        ASSERT_GE(position, last) << "the position never goes backwards";
        ASSERT_LT(position - start, 4000000u) << "recording far past the restart point";
        last = position;
    }
    // One reset follows the open; any more before the stop is a restart.
    EXPECT_GE(control_->Calls(WaveInCall::Reset), 2u) << "the device was restarted";
    StopRecording();
    const std::uint64_t recorded = recorder_->Position() - start;
    ASSERT_TRUE(consumer_->WaitUntil([&] { return consumer_->ByteCountLocked() >= recorded; },
                                     "every recorded byte taken"));
    const std::vector<std::uint8_t> bytes = consumer_->Bytes();
    EXPECT_EQ(bytes.size(), recorded) << "the position counts exactly what was handed on";
    EXPECT_TRUE(IsCounterStream(bytes)) << "the restart loses nothing that was recorded";
    EXPECT_EQ(Count(sink_.Drain(), WM_ENGINE_ERROR), 0u);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(RecordThread, ARestartDueWhilePausedWaitsForContinue) {
    MakeTestInput("counter,speed=1");  // a second per buffer
    // The first buffer back passes the restart point: from its report on a restart is due,
    // made at the next device event, and the pause's own (its part buffer) comes first.
    const std::uint32_t start = 4294967295u - 16 * kBufferBytes - kBufferBytes / 2;
    control_->SetStartPosition(start);
    StartRecording();
    ASSERT_GT(NextPosition(), 4294967295u - 16 * kBufferBytes);
    // Part of the next buffer recorded, so the pause hands it back: a device event. (Paused
    // sooner, nothing comes back and the check below proves less, but holds all the same.)
    sync::SleepMs(300);
    recorder_->RequestPause();
    auto paused = sink_.WaitFor(WM_WORKER_PAUSED, kWaitMs, kRecordWorkerId);
    ASSERT_TRUE(paused);
    ASSERT_EQ(paused->lParam, 1);
    const std::uint64_t atPause = recorder_->Position();
    const std::uint32_t startsAtPause = control_->Calls(WaveInCall::Start);
    // Two buffers' time: a device started again would have filled one meanwhile.
    sync::SleepMs(2500);
    EXPECT_EQ(control_->Calls(WaveInCall::Start), startsAtPause) << "the device ran while paused";
    EXPECT_EQ(recorder_->Position(), atPause) << "audio was captured while paused";
    EXPECT_EQ(recorder_->Status(), CRecordThread::kStatusPaused);

    recorder_->RequestPause();
    paused = sink_.WaitFor(WM_WORKER_PAUSED, kWaitMs, kRecordWorkerId);
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->lParam, 0);
    std::uint64_t last = atPause;
    while (last <= atPause + 2 * kBufferBytes) {
        const std::uint64_t position = NextPosition();
        ASSERT_GE(position, last) << "the position never goes backwards";
        ASSERT_FALSE(::testing::Test::HasFailure());
        last = position;
    }
    EXPECT_GE(control_->Calls(WaveInCall::Reset), 2u) << "the device was restarted";
    StopRecording();
    const std::uint64_t recorded = recorder_->Position() - start;
    ASSERT_TRUE(consumer_->WaitUntil([&] { return consumer_->ByteCountLocked() >= recorded; },
                                     "every recorded byte taken"));
    const std::vector<std::uint8_t> bytes = consumer_->Bytes();
    EXPECT_EQ(bytes.size(), recorded);
    EXPECT_TRUE(IsCounterStream(bytes)) << "nothing lost or added around the pause";
    EXPECT_EQ(Count(sink_.Drain(), WM_ENGINE_ERROR), 0u);
    EXPECT_EQ(boxes_.Count(), 0u);
}

// Device number -1 has to be refused before the device is touched, which is why the open count
// must still be zero at the end.
TEST_F(RecordThread, NegativeDeviceFailsTheStartSilently) {
    MakeTestInput("tone,speed=max");
    ring_.device = -1;
    recorder_->RequestStart();
    StopRecording();
    const auto rest = sink_.Drain();
    EXPECT_EQ(Count(rest, WM_WORKER_STARTED), 0u);
    EXPECT_EQ(Count(rest, WM_ENGINE_ERROR), 0u);
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(control_->Calls(WaveInCall::Open), 0u);
}

TEST_F(RecordThread, TransientlyRefusedStopIsRetried) {
    MakeTestInput("tone,speed=20");
    StartRecording();
    // The third argument limits how many calls fail: five stops and three closes are refused, and
    // the next call of each kind succeeds. Without it the call fails until Heal.
    control_->Fail(WaveInCall::Stop, wavein::MMSYSERR_ERROR, 5);
    control_->Fail(WaveInCall::Close, wavein::MMSYSERR_ERROR, 3);
    StopRecording();
    // Exact counts show that the retries used up each run of refusals, and the missing box shows
    // that a refusal overcome by retrying is not reported.
    EXPECT_EQ(control_->Failures(WaveInCall::Stop), 5u);
    EXPECT_EQ(control_->Failures(WaveInCall::Close), 3u);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(RecordThread, OpenFailureShowsTheDeviceTextOnce) {
    MakeTestInput("tone,speed=max");
    control_->Fail(WaveInCall::Open, wavein::MMSYSERR_ALLOCATED);
    recorder_->RequestStart();
    ASSERT_TRUE(sink_.WaitFor(WM_ENGINE_ERROR, kWaitMs));
    ASSERT_TRUE(boxes_.WaitForCount(1, kWaitMs));
    const ShownBox box = boxes_.Shown()[0];
    EXPECT_EQ(box.caption, "Audio input");
    EXPECT_EQ(box.text.rfind(wavein::WaveInResultText(wavein::MMSYSERR_ALLOCATED), 0), 0u)
        << box.text;
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    EXPECT_TRUE(box.alert) << "a worker never waits for a box";
    EXPECT_EQ(recorder_->Status(), CRecordThread::kStatusError);
    const auto before = StopRecording();
    EXPECT_EQ(Count(before, WM_WORKER_STARTED), 0u);
    EXPECT_EQ(boxes_.Count(), 1u);
}

TEST_F(RecordThread, OneBoxPerFailureEpisodeAndAgainAfterTheNextStart) {
    MakeTestInput("counter,speed=50");
    control_->Fail(WaveInCall::AddBuffer, wavein::MMSYSERR_NOMEM, 1);
    // The device then refuses to close for good: the loop's close and the stop's close fail
    // after all their retries, and neither shows anything more.
    control_->Fail(WaveInCall::Close, wavein::MMSYSERR_ERROR);
    recorder_->RequestStart();
    ASSERT_TRUE(sink_.WaitFor(WM_ENGINE_ERROR, kWaitMs));
    StopRecording();
    EXPECT_GE(control_->Failures(WaveInCall::Close), 2u * 1002u);
    EXPECT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text.rfind(wavein::WaveInResultText(wavein::MMSYSERR_NOMEM), 0),
              0u);
    EXPECT_EQ(Count(sink_.Drain(), WM_ENGINE_ERROR), 0u) << "one WM_ENGINE_ERROR per episode";

    control_->Heal(WaveInCall::Close);
    StopRecording();  // the device still open from the failed close is closed now
    ASSERT_TRUE(RewindConsumerAfterTheStop());
    control_->Fail(WaveInCall::Start, wavein::MMSYSERR_NODRIVER, 1);
    recorder_->RequestStart();
    ASSERT_TRUE(sink_.WaitFor(WM_ENGINE_ERROR, kWaitMs));
    ASSERT_TRUE(boxes_.WaitForCount(2, kWaitMs));
    EXPECT_EQ(boxes_.Shown()[1].text.rfind(wavein::WaveInResultText(wavein::MMSYSERR_NODRIVER), 0),
              0u);
    StopRecording();
}

TEST_F(RecordThread, StartClosesADeviceThatTheLastStopCouldNotClose) {
    MakeTestInput("counter,speed=max");
    StartRecording();
    control_->Fail(WaveInCall::Close, wavein::MMSYSERR_ERROR);
    const auto before = StopRecording();
    ASSERT_TRUE(boxes_.WaitForCount(1, kWaitMs)) << "the failed close is reported";
    EXPECT_EQ(Count(before, WM_ENGINE_ERROR), 1u);
    // As the conversion thread would before the next start: every buffer is given back.
    ASSERT_TRUE(RewindConsumerAfterTheStop());
    control_->Heal(WaveInCall::Close);
    const std::uint32_t opens = control_->Calls(WaveInCall::Open);
    StartRecording();
    EXPECT_EQ(control_->Calls(WaveInCall::Open), opens + 1) << "a fresh device, not the old one";
    const std::size_t taken = consumer_->Taken();
    ASSERT_TRUE(consumer_->WaitUntil([&] { return consumer_->TakenLocked() >= taken + 3; },
                                     "3 more buffers taken"))
        << "the new start records";
    StopRecording();
    EXPECT_EQ(boxes_.Count(), 1u);
}

TEST_F(RecordThread, ResetFailureAfterTheOpenIsReportedAndEndsTheRecording) {
    MakeTestInput("counter,speed=max");
    control_->Fail(WaveInCall::Reset, wavein::MMSYSERR_ERROR, 1);  // the reset after the open
    recorder_->RequestStart();
    ASSERT_TRUE(sink_.WaitFor(WM_ENGINE_ERROR, kWaitMs));
    ASSERT_TRUE(boxes_.WaitForCount(1, kWaitMs));
    EXPECT_EQ(boxes_.Shown()[0].text.rfind(wavein::WaveInResultText(wavein::MMSYSERR_ERROR), 0),
              0u);
    StopRecording();
    EXPECT_EQ(boxes_.Count(), 1u);
}

TEST_F(RecordThread, RecordingErrorReportShowsOneBoxAndPostsAtMostOnce) {
    MakeTestInput("tone,speed=max");
    // With MMSYSERR_NOERROR there is no device text to show, so the box takes its text from the
    // string id. The last argument holds back the post to the window.
    recorder_->ReportRecordError(wavein::MMSYSERR_NOERROR, kIdsRecordingError, true);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].caption, "Audio input");
    EXPECT_EQ(boxes_.Shown()[0].text, "Recording error");
    EXPECT_EQ(sink_.Size(), 0u) << "asked not to post";
    // A later report of the same failure that ends the recording shows no second box, but
    // the window must hear of it once.
    recorder_->ReportRecordError(wavein::MMSYSERR_ERROR, 0, false);
    recorder_->ReportRecordError(wavein::MMSYSERR_ERROR, 0, false);
    EXPECT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(Count(sink_.Drain(), WM_ENGINE_ERROR), 1u);
}

TEST_F(RecordThread, ResetFailingForGoodAtTheRestartEndsTheRecordingWithOneBox) {
    // Paced, so the restart is some buffers away when the failure is set.
    MakeTestInput("counter");
    // 20 buffers below the limit, at 4294807295. That leaves four buffers, about four seconds at
    // normal speed, before the point 16 buffers short of it.
    control_->SetStartPosition(4294967295u - 16 * kBufferBytes - 4 * kBufferBytes);
    StartRecording();
    // The reset after the open has been made; every later one (the restart's) fails.
    control_->Fail(WaveInCall::Reset, wavein::MMSYSERR_ERROR);
    ASSERT_TRUE(sink_.WaitFor(WM_ENGINE_ERROR, kWaitMs)) << "the window must learn that it ended";
    ASSERT_TRUE(boxes_.WaitForCount(1, kWaitMs));
    // Healed before the stop, so that a reset made while stopping is not refused as well.
    control_->Heal(WaveInCall::Reset);
    StopRecording();
    EXPECT_EQ(boxes_.Count(), 1u);
}

}  // namespace
}  // namespace tw::testing
