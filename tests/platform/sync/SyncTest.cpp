#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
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

// Threads wait for random sets of semaphores, with random time-outs, while others release
// counts on random semaphores; rounds of new threads reuse what ended threads waited with.
// Every count released is taken exactly once by a wait that reported its semaphore, and no
// release is missed by a thread waiting without a time-out.
TEST(SyncStress, RandomWaitsOverRandomSetsTakeEveryCountOnce) {
    constexpr int kObjects = 5;
    constexpr int kConsumers = 4;
    constexpr int kProducers = 2;
    constexpr int kReleasesEach = 3000;
    constexpr int kRounds = 4;
    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<std::unique_ptr<Semaphore>> semaphores;
    for (int i = 0; i < kObjects; ++i)
        semaphores.push_back(std::make_unique<Semaphore>(0, 1 << 30));
    std::array<std::atomic<int>, kObjects> released{};
    std::array<std::atomic<int>, kObjects> taken{};
    std::atomic<int> releasedTotal{0};
    std::atomic<int> takenTotal{0};
    std::atomic<int> misreported{0};

    auto produce = [&](int round, int phase, std::vector<std::thread>& threads) {
        for (int p = 0; p < kProducers; ++p) {
            threads.emplace_back([&, round, phase, p] {
                std::mt19937 random(seed + 100 * round + 50 + 10 * phase + p);
                std::uniform_int_distribution<int> which(0, kObjects - 1);
                for (int i = 0; i < kReleasesEach; ++i) {
                    const int o = which(random);
                    ++released[o];
                    ++releasedTotal;
                    if (!semaphores[o]->Release()) ++misreported;
                }
            });
        }
    };
    // Waits until every count released so far is taken; false after a generous deadline.
    auto allTaken = [&] {
        const auto deadline = TickCount64() + 60000;
        while (takenTotal.load() < releasedTotal.load() && TickCount64() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return takenTotal.load() == releasedTotal.load();
    };
    for (int round = 0; round < kRounds; ++round) {
        Event quit;
        // First random waits; then only waits without a time-out over every semaphore, which
        // take the second half of the counts only if every release wakes one of them.
        std::atomic<bool> onlyInfinite{false};
        std::vector<std::thread> consumers;
        for (int c = 0; c < kConsumers; ++c) {
            consumers.emplace_back([&, c] {
                std::mt19937 random(seed + 100 * round + c);
                for (;;) {
                    std::array<int, kObjects> order{};
                    for (int i = 0; i < kObjects; ++i) order[i] = i;
                    std::shuffle(order.begin(), order.end(), random);
                    const bool infinite = onlyInfinite.load();
                    const int n = infinite
                                      ? kObjects
                                      : std::uniform_int_distribution<int>(1, kObjects)(random);
                    std::vector<Waitable*> list;
                    for (int i = 0; i < n; ++i) list.push_back(semaphores[order[i]].get());
                    list.push_back(&quit);
                    // Only a wait over every semaphore may be without a time-out: one over
                    // some could sleep through the last counts of the others.
                    const std::uint32_t timeouts[] = {0, 1, 2, kInfinite};
                    const std::uint32_t timeout = infinite
                                                      ? kInfinite
                                                      : timeouts[std::uniform_int_distribution<int>(
                                                            0, n == kObjects ? 3 : 2)(random)];
                    const int r = WaitForAny(list.data(), list.size(), timeout);
                    if (r == n) return;  // quit
                    if (r == kWaitTimeout) continue;
                    if (r < 0 || r > n) {
                        ++misreported;
                        return;
                    }
                    ++taken[order[r]];
                    ++takenTotal;
                }
            });
        }
        std::vector<std::thread> producers;
        produce(round, 0, producers);
        for (auto& t : producers) t.join();
        const bool firstHalf = allTaken();
        onlyInfinite.store(true);
        bool secondHalf = false;
        if (firstHalf) {
            // Until each consumer is in a wait without a time-out, a count may also be taken
            // by its last random wait: either way every count must be taken.
            producers.clear();
            produce(round, 1, producers);
            for (auto& t : producers) t.join();
            secondHalf = allTaken();
        }
        quit.Set();
        for (auto& t : consumers) t.join();
        ASSERT_TRUE(firstHalf) << "round " << round << ": counts left after the random waits";
        ASSERT_TRUE(secondHalf) << "round " << round
                                << ": waits without a time-out missed a release";
        ASSERT_EQ(takenTotal.load(), releasedTotal.load()) << "round " << round;
    }
    EXPECT_EQ(misreported.load(), 0);
    for (int i = 0; i < kObjects; ++i) {
        EXPECT_EQ(taken[i].load(), released[i].load()) << "semaphore " << i;
        EXPECT_EQ(semaphores[i]->Count(), 0) << "semaphore " << i;
    }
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

// The stored levels and the priorities map both ways; a level out of range (a hand-edited
// settings file) is normal.
TEST(SyncPriority, LevelsAndPrioritiesMapBothWays) {
    for (ThreadPriority p :
         {ThreadPriority::Normal, ThreadPriority::AboveNormal, ThreadPriority::Highest})
        EXPECT_EQ(ThreadPriorityFromLevel(PriorityLevel(p)), p);
    EXPECT_EQ(PriorityLevel(ThreadPriority::AboveNormal), 1);
    EXPECT_EQ(PriorityLevel(ThreadPriority::Highest), 2);
    for (int level : {-1, 0, 3, 1000})
        EXPECT_EQ(ThreadPriorityFromLevel(level), ThreadPriority::Normal);
}
