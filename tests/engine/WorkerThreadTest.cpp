// The worker base: thread life, the command protocol and the shared semaphores, with a small
// worker of the conversion thread's shape (a wait list of its own, start and stop served).

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/CWorkerThread.h"
#include "engine/EngineMessages.h"
#include "engine/QueueMessageSink.h"
#include "tests/engine/EngineTestSupport.h"

namespace tw::testing {
namespace {

// Serves start, stop and pause once its gate is open, so a test can pile up requests first.
class GatedWorker final : public CWorkerThread {
public:
    // The id comes back as the wParam of the completion messages, which is how the tests tell one
    // worker's answers from another's.
    explicit GatedWorker(CBufferRing* ring, int id = 2) : CWorkerThread(ring) { workerId_ = id; }
    // The thread calls this class's overrides and uses its gate, so it has to be ended here,
    // before these members are destroyed; the base destructor would be too late.
    ~GatedWorker() override { Stop(); }

    // Stays set once opened: the loop passes it again on each round, though the tests set it a
    // single time.
    sync::Event gate;
    std::atomic<int> starts{0}, stops{0}, pauses{0}, released{0};
    sync::Semaphore* FreeSlots() const { return freeSlots_; }

protected:
    // Waits for the gate first and only then looks at the requests, so whatever is asked while the
    // gate is shut stays pending. Quit is in both lists, so a worker whose gate was never opened
    // can still be stopped.
    int WorkLoop() override {
        sync::Waitable* list[] = {&quitRequest_, &gate};
        for (;;) {
            sync::WaitForAny(list, 2, sync::kInfinite);
            if (quitRequest_.IsSet()) return 0;
            sync::Waitable* requests[] = {&quitRequest_, &startRequest_, &stopRequest_,
                                          &pauseRequest_};
            // The result is the index into the list, so the order of the list and the comparisons
            // below must change together.
            const int r = sync::WaitForAny(requests, 4, sync::kInfinite);
            if (r == 0) return 0;
            if (r == 1) ExecuteStart();
            if (r == 2) ExecuteStop();
            if (r == 3) ExecutePause();
        }
    }
    int OnStart() override { return ++starts, 0; }
    int OnStop() override { return ++stops, 0; }
    // Odd calls return 1 for paused and even calls 0 for resumed. This value becomes the lParam of
    // WM_WORKER_PAUSED.
    int OnPause() override { return ++pauses % 2; }
    void ReleaseWork() override { ++released; }
};

class WorkerThread : public ::testing::Test {
protected:
    void SetUp() override {
        headers_.resize(4);
        // The ring borrows the vector's storage, so the vector must not be resized after this.
        ring_.headers = headers_.data();
        ring_.bufferCount = 4;
        ring_.bufferSize = 100;
    }
    CBufferRing ring_;
    std::vector<wavein::WAVEHDR> headers_;
    QueueMessageSink sink_;
};

TEST_F(WorkerThread, RequestsWithoutAThread) {
    GatedWorker worker(&ring_, 2);
    worker.SetOwner(&sink_, nullptr);
    EXPECT_EQ(worker.Stop(), 0);
    EXPECT_EQ(worker.SetPriority(1), -1);
    worker.RequestStart();
    worker.RequestPause();
    EXPECT_EQ(sink_.Size(), 0u) << "start and pause do nothing without a thread";
    // A stop differs from the other requests: the owner may be waiting for its completion, so it
    // is answered even with no thread to serve it.
    worker.RequestStop();
    const auto messages = sink_.Drain();
    ASSERT_EQ(messages.size(), 1u) << "the stop is answered at once";
    EXPECT_EQ(messages[0], (PostedMessage{WM_WORKER_STOPPED, 2, 0}));
}

TEST_F(WorkerThread, CommandsPostTheirCompletionsAndRepeatedRequestsMerge) {
    GatedWorker worker(&ring_, 2);
    worker.SetOwner(&sink_, nullptr);
    ASSERT_EQ(worker.Start(), 0);
    EXPECT_EQ(worker.SetPriority(0), 0);
    // Both requests arrive while the gate is shut. They set the same event, so the worker finds
    // one request: had both been served, the pause would have been undone.
    worker.RequestPause();
    worker.RequestPause();
    worker.gate.Set();
    auto paused = sink_.WaitFor(WM_WORKER_PAUSED, kWaitMs, 2);
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->lParam, 1);
    worker.RequestStart();
    ASSERT_TRUE(sink_.WaitFor(WM_WORKER_STARTED, kWaitMs, 2));
    worker.RequestStop();
    ASSERT_TRUE(sink_.WaitFor(WM_WORKER_STOPPED, kWaitMs, 2));
    // Ends the thread before the counters are read, so they are final.
    worker.Stop();
    EXPECT_EQ(worker.pauses.load(), 1) << "two requests before the thread ran them: one toggle";
    EXPECT_EQ(worker.released.load(), 1);
    EXPECT_FALSE(worker.HasThread());
    worker.RequestStop();
    // With a timeout of 0 the message must already be in the sink when RequestStop returns.
    EXPECT_TRUE(sink_.WaitFor(WM_WORKER_STOPPED, 0, 2)) << "stopped again: answered at once";
}

// Serves what was asked for in batches: each opening of its gate runs every request pending
// then, and closes the gate again first, so the requests for the next batch pile up. The end
// of a batch is posted as WM_CONV_PROGRESS(0, 0).
class BatchWorker final : public CWorkerThread {
public:
    explicit BatchWorker(CBufferRing* ring) : CWorkerThread(ring) { workerId_ = 2; }
    ~BatchWorker() override { Stop(); }

    sync::Event gate;
    std::atomic<int> starts{0}, stops{0};

protected:
    int WorkLoop() override {
        for (;;) {
            sync::WaitForAny({&quitRequest_, &gate});
            if (quitRequest_.IsSet()) return 0;
            gate.Reset();
            for (;;) {
                const int r = sync::WaitForAny({&startRequest_, &stopRequest_}, 0);
                if (r == 0) {
                    ExecuteStart();
                } else if (r == 1) {
                    ExecuteStop();
                } else {
                    break;
                }
            }
            Post(WM_CONV_PROGRESS, 0, 0);
        }
    }
    int OnStart() override { return ++starts, 0; }
    int OnStop() override { return ++stops, 0; }
};

// A report carries the id of the latest request of its kind made before the command ran, and
// a later start or stop calls off the other when it has not run, even one left behind by a
// thread that ended before it ran it.
TEST_F(WorkerThread, ReportsCarryTheLatestRequestsIdAndTheLastRequestWins) {
    BatchWorker worker(&ring_);
    worker.SetOwner(&sink_, nullptr);
    ASSERT_EQ(worker.Start(), 0);
    // The next batch; only the report `message` with `id` may come of it.
    auto expectOnly = [&](std::uint32_t message, std::intptr_t id) {
        worker.gate.Set();
        std::vector<PostedMessage> before;
        const auto m = sink_.WaitFor(message, kWaitMs, 2, &before);
        ASSERT_TRUE(m) << EngineMessageName(message) << " " << id;
        EXPECT_EQ(m->lParam, id) << EngineMessageName(message);
        ASSERT_TRUE(sink_.WaitFor(WM_CONV_PROGRESS, kWaitMs, 0, &before)) << "the batch's end";
        for (const PostedMessage& other : before)
            ADD_FAILURE() << EngineMessageName(other.message) << " " << other.lParam << " in the "
                          << "batch of " << EngineMessageName(message) << " " << id;
    };

    worker.RequestStop(5);
    worker.RequestStop(7);
    ASSERT_NO_FATAL_FAILURE(expectOnly(WM_WORKER_STOPPED, 7));  // merged: the latest id
    worker.RequestStop(8);  // asked again after it ran: answered again
    ASSERT_NO_FATAL_FAILURE(expectOnly(WM_WORKER_STOPPED, 8));
    EXPECT_EQ(worker.stops.load(), 2);

    worker.RequestStop(9);
    worker.RequestStart(10);
    ASSERT_NO_FATAL_FAILURE(expectOnly(WM_WORKER_STARTED, 10));
    EXPECT_EQ(worker.stops.load(), 2) << "the stop asked for before the start ran";

    worker.RequestStart(11);
    worker.RequestStop(12);
    ASSERT_NO_FATAL_FAILURE(expectOnly(WM_WORKER_STOPPED, 12));
    EXPECT_EQ(worker.starts.load(), 1) << "the start asked for before the stop ran";

    // A stop the thread never ran stays asked for, and a start on the next thread calls it off.
    worker.RequestStop(13);
    worker.Stop();
    ASSERT_EQ(worker.Start(), 0);
    worker.RequestStart(14);
    ASSERT_NO_FATAL_FAILURE(expectOnly(WM_WORKER_STARTED, 14));
    EXPECT_EQ(worker.stops.load(), 3);

    worker.Stop();
    worker.RequestStop(15);  // no thread: answered at once, with its id
    const auto messages = sink_.Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], (PostedMessage{WM_WORKER_STOPPED, 2, 15}));
}

TEST_F(WorkerThread, StartNeedsTheRingsHeaders) {
    CBufferRing empty;
    GatedWorker worker(&empty);
    EXPECT_EQ(worker.Start(), -1);
    GatedWorker noRing(nullptr);
    EXPECT_EQ(noRing.Start(), -1);
}

TEST_F(WorkerThread, SemaphoresAreSharedAndClosedByTheLastToStop) {
    GatedWorker first(&ring_, 1), second(&ring_, 2);
    ASSERT_EQ(first.Start(), 0);
    // Kept as a raw pointer to compare identities; the ring owns the semaphore, so it must not be
    // used after the second worker stops.
    sync::Semaphore* freeSlots = ring_.freeSlots.get();
    ASSERT_NE(freeSlots, nullptr);
    ASSERT_NE(ring_.filledSlots, nullptr);
    EXPECT_EQ(freeSlots->Maximum(), 4);
    ASSERT_EQ(second.Start(), 0);
    EXPECT_EQ(second.FreeSlots(), freeSlots) << "the second worker shares the first one's";
    // Gives the semaphore a count that can be recognised. Finding 3 again after the first worker
    // stops shows that it was not made anew.
    ASSERT_TRUE(freeSlots->Release(3));

    first.Stop();
    EXPECT_EQ(ring_.freeSlots.get(), freeSlots) << "still used by the second worker";
    EXPECT_EQ(freeSlots->Count(), 3);
    second.Stop();
    EXPECT_EQ(ring_.freeSlots, nullptr);
    EXPECT_EQ(ring_.filledSlots, nullptr);

    ASSERT_EQ(first.Start(), 0);
    ASSERT_EQ(second.Start(), 0);
    ASSERT_NE(ring_.freeSlots, nullptr);
    // The earlier run left a count of 3. Carrying it over would promise free slots that nobody has
    // released in this run.
    EXPECT_EQ(ring_.freeSlots->Count(), 0) << "a new run starts with fresh counts";
    EXPECT_EQ(ring_.filledSlots->Count(), 0);
    EXPECT_EQ(second.FreeSlots(), ring_.freeSlots.get());
}

TEST_F(WorkerThread, RecordThreadAndAConverterShapedWorkerShareOnePair) {
    auto service = std::make_shared<wavein::TestWaveInService>("tone,speed=max");
    ring_.bufferSize = 8000;
    CRecordThread recorder(&ring_, nullptr, service);
    *recorder.CaptureFormat() = MakePcmFormat(8000, 1, 8);
    GatedWorker converter(&ring_, 2);
    ASSERT_EQ(recorder.Start(), 0);
    ASSERT_EQ(converter.Start(), 0);
    EXPECT_EQ(converter.FreeSlots(), ring_.freeSlots.get());
    // The recorder started first, yet its stop must leave the pair alone while the converter still
    // holds it.
    recorder.Stop();
    EXPECT_NE(ring_.freeSlots, nullptr);
    converter.Stop();
    EXPECT_EQ(ring_.freeSlots, nullptr);
}

}  // namespace
}  // namespace tw::testing
