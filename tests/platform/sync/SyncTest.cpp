/*
 * Tests events, semaphores, a mutex and a thread wrapper, with the wait functions that join them.
 * WaitForAny returns the index of the object it acquired, and with a timeout of 0 it only polls;
 * WaitFor waits for a single object. Where threads take part, they are joined before the final
 * counts are read. The stress test combines two semaphores and an event into a producer and
 * consumer ring.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/sync/Clock.h"
#include "platform/sync/Event.h"
#include "platform/sync/Mutex.h"
#include "platform/sync/Semaphore.h"
#include "platform/sync/Thread.h"
#include "platform/sync/Waitable.h"

using namespace tw::sync;

TEST(SyncEvent, ManualResetStaysSignalledForEveryWaiterUntilReset) {
    Event event;
    EXPECT_FALSE(event.IsSet());
    EXPECT_EQ(WaitForAny({&event}, 0), kWaitTimeout);

    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (WaitFor(event)) ++woken;
        });
    }
    // The waiters may arrive before or after this call. The event stays set, so all three get
    // through either way and the test needs no delay.
    event.Set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken.load(), 3);
    // A wait does not consume it.
    EXPECT_EQ(WaitForAny({&event}, 0), 0);
    EXPECT_TRUE(event.IsSet());
    event.Reset();
    EXPECT_EQ(WaitForAny({&event}, 0), kWaitTimeout);
}

TEST(SyncEvent, AutoResetIsConsumedByTheWaitThatReportsIt) {
    Event event(Event::Reset::Auto);
    event.Set();
    EXPECT_EQ(WaitForAny({&event}, 0), 0);
    EXPECT_EQ(WaitForAny({&event}, 0), kWaitTimeout);
}

TEST(SyncSemaphore, ReleasePastTheMaximumFailsAndChangesNothing) {
    // The count starts at 1 with a maximum of 3, so releasing 2 just fits. One more is refused,
    // yet previous is still written: it changes from 1 to 3.
    Semaphore sem(1, 3);
    std::int32_t previous = -1;
    EXPECT_TRUE(sem.Release(2, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(sem.Count(), 3);
    EXPECT_FALSE(sem.Release(1, &previous));
    EXPECT_EQ(previous, 3);
    EXPECT_EQ(sem.Count(), 3);
    EXPECT_FALSE(sem.Release(0));
    EXPECT_FALSE(sem.Release(-1));
    EXPECT_EQ(sem.Count(), 3);
}

TEST(SyncSemaphore, EachWaitTakesOneCount) {
    Semaphore sem(2, 2);
    EXPECT_EQ(WaitForAny({&sem}, 0), 0);
    EXPECT_EQ(WaitForAny({&sem}, 0), 0);
    EXPECT_EQ(WaitForAny({&sem}, 0), kWaitTimeout);
    EXPECT_EQ(sem.Count(), 0);
}

TEST(SyncSemaphore, TwoWaitersOnOneSemaphoreEachGetOneCount) {
    // The maximum of 2 lets both releases succeed even if neither thread has begun to wait.
    Semaphore sem(0, 2);
    std::atomic<int> got{0};
    std::thread a([&] { got += WaitFor(sem) ? 1 : 0; });
    std::thread b([&] { got += WaitFor(sem) ? 1 : 0; });
    ASSERT_TRUE(sem.Release(1));
    ASSERT_TRUE(sem.Release(1));
    a.join();
    b.join();
    EXPECT_EQ(got.load(), 2);
    EXPECT_EQ(sem.Count(), 0);
}

TEST(SyncWaitForAny, ReportsLowestSignalledIndexAndAcquiresOnlyThat) {
    Semaphore first(1, 5);
    Semaphore second(1, 5);
    Event third;
    third.Set();
    // All three are signalled at first. Each call takes the lowest index: first drops to 0, then
    // second, and after that only the event at index 2 is left.
    EXPECT_EQ(WaitForAny({&first, &second, &third}, 0), 0);
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(second.Count(), 1);  // not taken: it was not the object reported
    EXPECT_EQ(WaitForAny({&first, &second, &third}, 0), 1);
    EXPECT_EQ(second.Count(), 0);
    EXPECT_EQ(WaitForAny({&first, &second, &third}, 0), 2);
    EXPECT_EQ(WaitForAny({&first, &second, &third}, 0), 2);  // events are not consumed
}

TEST(SyncWaitForAny, BoundedTimeoutExpiresAndInfiniteWaitWakesOnSignal) {
    Event event;
    const auto before = TickCount64();
    EXPECT_EQ(WaitForAny({&event}, 30), kWaitTimeout);
    EXPECT_GE(TickCount64() - before, 29u);

    Semaphore sem(0, 1);
    std::thread releaser([&] { sem.Release(); });
    // Nothing sets the event, so only the release can end this wait, whether it comes before or
    // after the wait begins.
    EXPECT_EQ(WaitForAny({&event, &sem}, kInfinite), 1);
    releaser.join();
}

TEST(SyncWaitForAny, RefusesEmptySlotsAndTooManyObjects) {
    Event e;
    // One null entry fails the whole call, although the other object is valid.
    Waitable* withNull[] = {&e, nullptr};
    EXPECT_EQ(WaitForAny(withNull, 2, 0), kWaitFailed);
    std::vector<Event> events(kMaxWaitObjects + 1);
    std::vector<Waitable*> all;
    for (auto& ev : events) all.push_back(&ev);
    EXPECT_EQ(WaitForAny(all.data(), all.size(), 0), kWaitFailed);
    // Exactly kMaxWaitObjects is still accepted. None of the events is set, so the result is a
    // timeout and not a failure.
    EXPECT_EQ(WaitForAny(all.data(), kMaxWaitObjects, 0), kWaitTimeout);
}

// Producer and consumer pass a ring of slots through two semaphores, the way the recording
// and conversion threads do; every item must arrive once and in order.
TEST(SyncStress, ProducerConsumerThroughTwoSemaphores) {
    constexpr int kSlots = 12;
    constexpr int kItems = 20000;
    // The producer takes a free count before it writes a slot and gives a filled count afterwards;
    // the consumer does the reverse. A slot thus belongs to one side at a time, and the ring needs
    // no lock.
    Semaphore freeSlots(kSlots, kSlots);
    Semaphore filledSlots(0, kSlots);
    Event quit;
    std::vector<int> ring(kSlots, -1);
    std::vector<int> received;
    received.reserve(kItems);

    std::thread consumer([&] {
        int index = 0;
        for (;;) {
            // filledSlots stands first, so when both are signalled a waiting item is taken before
            // the stop.
            const int r = WaitForAny({&filledSlots, &quit});
            if (r == 1) break;
            received.push_back(ring[index]);
            index = (index + 1) % kSlots;
            ASSERT_TRUE(freeSlots.Release());
        }
    });
    int index = 0;
    for (int i = 0; i < kItems; ++i) {
        ASSERT_EQ(WaitForAny({&freeSlots}), 0);
        ring[index] = i;
        index = (index + 1) % kSlots;
        ASSERT_TRUE(filledSlots.Release());
    }
    // Wait until every slot came back, then stop the consumer.
    for (int i = 0; i < kSlots; ++i) ASSERT_EQ(WaitForAny({&freeSlots}), 0);
    // The consumer stores an item before it frees the slot, so with all 12 free counts taken here,
    // received is already complete.
    quit.Set();
    consumer.join();
    ASSERT_EQ(received.size(), static_cast<size_t>(kItems));
    for (int i = 0; i < kItems; ++i) ASSERT_EQ(received[i], i);
}

TEST(SyncMutex, SingleLockUnlocksOnScopeExit) {
    Mutex mutex;
    {
        SingleLock lock(mutex);
        EXPECT_TRUE(lock.IsLocked());
        // The attempt comes from a second thread, because the lock has to keep out other threads
        // than its owner.
        std::thread other([&] { EXPECT_FALSE(mutex.TryLock()); });
        other.join();
    }
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
}

TEST(SyncThread, CreateJoinAndPriority) {
    Thread thread;
    EXPECT_FALSE(thread.SetPriority(ThreadPriority::AboveNormal));  // no thread yet
    Event release;
    std::atomic<bool> ran{false};
    // The thread blocks on release, so the checks below meet a thread that is still running.
    ASSERT_TRUE(thread.Create([&] {
        WaitFor(release);
        ran = true;
    }));
    EXPECT_TRUE(thread.Exists());
    EXPECT_GT(thread.Id(), 0);
    EXPECT_FALSE(thread.Create([] {}));  // one thread at a time
    // Raising may be refused for an unprivileged user; either way the call succeeds.
    EXPECT_TRUE(thread.SetPriority(ThreadPriority::Highest));
    EXPECT_TRUE(thread.SetPriority(ThreadPriority::Normal));
    release.Set();
    thread.Join();
    EXPECT_TRUE(ran.load());
    EXPECT_FALSE(thread.Exists());
    thread.Join();  // harmless twice
}

// A lower nice value means a higher priority, so Highest lies below AboveNormal, and 19 is the
// weakest value there is.
TEST(SyncPriority, NiceValuesOfTheClasses) {
    EXPECT_EQ(NiceValue(ThreadPriority::Normal), 0);
    EXPECT_LT(NiceValue(ThreadPriority::AboveNormal), 0);
    EXPECT_LT(NiceValue(ThreadPriority::Highest), NiceValue(ThreadPriority::AboveNormal));
    EXPECT_EQ(NiceValue(ProcessClass::Idle), 19);
    EXPECT_EQ(NiceValue(ProcessClass::Normal), 0);
    EXPECT_EQ(NiceValue(ProcessClass::High), -10);
}
