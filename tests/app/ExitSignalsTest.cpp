// Exit signals sent for real to the test process, delivered through the event loop.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>
#include <vector>

#include "app/ExitSignals.h"
#include "tests/support/Wait.h"
#include "tests/support/qt/ProcessEventsWhileWaiting.h"

namespace tw {
namespace {

class ExitSignalsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_app_unattended";
        static char* argv[] = {name, nullptr};
        // A core application, as a windowless run has, not the Qt test application's
        // widgets one; its waits handle its events all the same.
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        test::ProcessEventsWhileWaiting();
    }

    void Watch(ExitSignals& exitSignals) {
        ASSERT_TRUE(exitSignals.Installed()) << exitSignals.Error();
        QObject::connect(&exitSignals, &ExitSignals::Received, &exitSignals, [this](int number) {
            received_.push_back(number);
            onUiThread_ =
                onUiThread_ && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    }

    std::vector<int> received_;
    bool onUiThread_ = true;
};

TEST_F(ExitSignalsTest, EachSignalArrivesLaterInTheEventLoopAndNotInTheHandler) {
    ExitSignals exitSignals;
    Watch(exitSignals);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        errno = EDOM;
        ASSERT_EQ(::raise(number), 0);  // the handler has run when raise() returns
        EXPECT_EQ(errno, EDOM) << "the handler changed errno";
        EXPECT_TRUE(received_.empty()) << "a receiver ran inside the signal handler";
    }
    ASSERT_TRUE(test::WaitUntil([&] { return received_.size() == 3; }, "three signals"));
    EXPECT_EQ(received_, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
}

TEST_F(ExitSignalsTest, TwoSignalsInARowGiveTwoCallbacks) {
    ExitSignals exitSignals;
    Watch(exitSignals);
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return received_.size() >= 2; }, "two signals"));
    QCoreApplication::processEvents();
    EXPECT_EQ(received_, (std::vector<int>{SIGTERM, SIGTERM}));

    // And a third one later, as a further Exit attempt would be.
    ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return received_.size() == 3; }, "three signals"));
    EXPECT_EQ(received_.back(), SIGINT);
}

TEST_F(ExitSignalsTest, ASignalTakenByAWorkerThreadArrivesOnTheUserInterfaceThread) {
    ExitSignals exitSignals;
    Watch(exitSignals);
    std::thread worker([] { ::raise(SIGHUP); });  // delivered to this very thread
    worker.join();
    ASSERT_TRUE(test::WaitUntil([&] { return received_.size() == 1; }, "the signal"));
    EXPECT_EQ(received_[0], SIGHUP);
    EXPECT_TRUE(onUiThread_);
}

TEST_F(ExitSignalsTest, ASystemCallInterruptedByTheSignalGoesOn) {
    ExitSignals exitSignals;
    Watch(exitSignals);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::atomic<ssize_t> readResult{-2};
    std::atomic<int> readErrno{0};
    std::atomic<bool> reading{false};
    std::thread reader([&] {
        char c;
        reading = true;
        const ssize_t got = ::read(fds[0], &c, 1);  // blocks until the byte below
        readErrno = errno;
        readResult = got;
    });
    while (!reading) std::this_thread::yield();
    // The signal reaches the reader whether it is already blocked in read() or just about to
    // be; with SA_RESTART the read goes on either way.
    ASSERT_EQ(::pthread_kill(reader.native_handle(), SIGTERM), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return received_.size() == 1; }, "the signal"));
    EXPECT_EQ(readResult.load(), -2) << "read() returned early, errno " << readErrno.load();
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    reader.join();
    EXPECT_EQ(readResult.load(), 1);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(ExitSignalsTest, AFloodOfSignalsNeverBlocksTheHandler) {
    ExitSignals exitSignals;
    Watch(exitSignals);
    // More exitSignals than the pipe holds, with no event loop turning: a blocking write in the
    // handler would hang here for good.
    constexpr int kFlood = 70000;
    for (int i = 0; i < kFlood; ++i) ASSERT_EQ(::raise(SIGHUP), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return !received_.empty(); }, "the signal"));
    // Drain what the pipe kept, then check that delivery still works.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_LE(received_.size(), static_cast<std::size_t>(kFlood));
    received_.clear();
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return !received_.empty() && received_.back() == SIGINT; },
                                "SIGINT"));
}

std::atomic<int> gEarlierHandlerCalls{0};
extern "C" void EarlierHandler(int) { ++gEarlierHandlerCalls; }

TEST_F(ExitSignalsTest, OneOwnerAtATimeAndTheEarlierHandlersComeBack) {
    struct sigaction earlier {
    }, saved{};
    earlier.sa_handler = &EarlierHandler;
    sigemptyset(&earlier.sa_mask);
    ASSERT_EQ(::sigaction(SIGHUP, &earlier, &saved), 0);
    {
        ExitSignals exitSignals;
        Watch(exitSignals);
        ExitSignals second;
        EXPECT_FALSE(second.Installed());
        EXPECT_FALSE(second.Error().empty());
        ASSERT_EQ(::raise(SIGHUP), 0);
        ASSERT_TRUE(test::WaitUntil([&] { return received_.size() == 1; }, "the signal"));
        EXPECT_EQ(gEarlierHandlerCalls.load(), 0);
    }
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_EQ(gEarlierHandlerCalls.load(), 1);
    {
        ExitSignals again;  // the first one's going freed the place
        EXPECT_TRUE(again.Installed()) << again.Error();
    }
    ::sigaction(SIGHUP, &saved, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(received_.size(), 1u);
}

TEST_F(ExitSignalsTest, SignalsNotDeliveredBeforeDestructionDoNotReachTheNextOwner) {
    {
        ExitSignals first;
        ASSERT_TRUE(first.Installed()) << first.Error();
        ASSERT_EQ(::raise(SIGTERM), 0);  // waits in the pipe: no event loop turn before the end
    }
    ExitSignals next;
    Watch(next);
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return !received_.empty(); }, "the signal"));
    QCoreApplication::processEvents();
    EXPECT_EQ(received_, std::vector<int>{SIGINT});
}

}  // namespace
}  // namespace tw
