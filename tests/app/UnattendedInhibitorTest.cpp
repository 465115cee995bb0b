// The sleep inhibitor of a recording against the logind stand-in on a private bus.
#include <gtest/gtest.h>
#include <poll.h>

#include <QDBusConnection>
#include <memory>

#include "app/RecordingInhibitor.h"
#include "platform/power/LogindPowerControl.h"
#include "tests/support/Wait.h"
#include "tests/support/logind/LogindTestBus.h"

namespace tw {
namespace {

// The stand-in's lock is held while its pipe has a reader: our copy of the read end.
bool Held(int writeEnd) {
    pollfd p{writeEnd, 0, 0};  // no events asked for: only errors and hang-ups are reported
    return ::poll(&p, 1, 0) == 0;
}

// The service's own copy of the read end goes a moment after its reply was sent, so a release
// is waited for (generously), a hold is checked at once.
bool Released(int writeEnd) {
    pollfd p{writeEnd, 0, 0};
    return ::poll(&p, 1, test::ScaledMs(30000)) == 1 && (p.revents & POLLERR) != 0;
}

class UnattendedInhibitor : public ::testing::Test {
protected:
    // The shared bus comes with the core application the inhibitor's D-Bus calls need.
    void SetUp() override {
        std::string error;
        bus_ = test::LogindTestBus::Get(error);
        ASSERT_NE(bus_, nullptr) << error;
        power_ = std::make_unique<LogindPowerControl>(bus_->Client(), 5000);
    }

    void TearDown() override {
        if (bus_) bus_->StandIn().SetServiceRegistered(true);
    }

    test::LogindStandIn& StandIn() { return bus_->StandIn(); }

    test::LogindTestBus* bus_ = nullptr;
    std::unique_ptr<LogindPowerControl> power_;
};

TEST_F(UnattendedInhibitor, HoldsABlockingSleepAndIdleLockFromStartToStop) {
    RecordingInhibitor inhibitor(*power_);
    EXPECT_FALSE(inhibitor.Held());
    inhibitor.RecordingStarted("/home/ann/Radio/Morning 2026-12-18 07-00.mp3");
    ASSERT_TRUE(inhibitor.Held()) << inhibitor.LastResult().message;

    const auto calls = StandIn().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, QStringLiteral("Inhibit"));
    EXPECT_EQ(calls[0].arguments,
              (QVariantList{QStringLiteral("sleep:idle"), QStringLiteral("Tapewise"),
                            QStringLiteral("Recording to Morning 2026-12-18 07-00.mp3"),
                            QStringLiteral("block")}));
    const int writeEnd = StandIn().InhibitWriteEnd();
    ASSERT_GE(writeEnd, 0);
    EXPECT_TRUE(Held(writeEnd));

    inhibitor.RecordingStopped();
    EXPECT_FALSE(inhibitor.Held());
    EXPECT_TRUE(Released(writeEnd)) << "the lock outlived the recording";

    inhibitor.RecordingStopped();  // a stop report without a recording: nothing to do
    EXPECT_EQ(StandIn().Calls().size(), 1u);
}

TEST_F(UnattendedInhibitor, WithoutLogindTheRecordingGoesOnWithoutALock) {
    StandIn().SetServiceRegistered(false);
    RecordingInhibitor inhibitor(*power_);
    inhibitor.RecordingStarted("/tmp/a.wav");
    EXPECT_FALSE(inhibitor.Held());
    EXPECT_EQ(inhibitor.LastResult().code, -1);
    inhibitor.RecordingStopped();

    // No bus at all (a machine without D-Bus).
    LogindPowerControl noBus(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/tapewise-bus"), QStringLiteral("no-bus")));
    RecordingInhibitor lonely(noBus);
    lonely.RecordingStarted("/tmp/a.wav");
    EXPECT_FALSE(lonely.Held());
    lonely.RecordingStopped();
    EXPECT_TRUE(StandIn().Calls().empty());
}

TEST_F(UnattendedInhibitor, ANewStartReplacesTheLockAndARefusedOneKeepsTheOld) {
    RecordingInhibitor inhibitor(*power_);
    inhibitor.RecordingStarted("/rec/part1.wav");
    inhibitor.RecordingStarted("/rec/part2.wav");  // e.g. renamed after a split
    const auto ends = StandIn().InhibitWriteEnds();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_TRUE(Released(ends[0])) << "the first lock leaked";
    EXPECT_TRUE(Held(ends[1]));
    EXPECT_EQ(StandIn().Calls()[1].arguments[2], QStringLiteral("Recording to part2.wav"));

    StandIn().SetServiceRegistered(false);
    inhibitor.RecordingStarted("/rec/part3.wav");
    EXPECT_EQ(inhibitor.LastResult().code, -1);
    EXPECT_TRUE(inhibitor.Held());
    EXPECT_TRUE(Held(ends[1])) << "a refused lock dropped the one that held";

    inhibitor.RecordingStopped();
    EXPECT_TRUE(Released(ends[1]));
}

TEST_F(UnattendedInhibitor, DestructionReleasesTheLock) {
    int writeEnd = -1;
    {
        RecordingInhibitor inhibitor(*power_);
        inhibitor.RecordingStarted("relative name.wav");
        ASSERT_TRUE(inhibitor.Held());
        EXPECT_EQ(StandIn().Calls()[0].arguments[2],
                  QStringLiteral("Recording to relative name.wav"));
        writeEnd = StandIn().InhibitWriteEnd();
    }
    EXPECT_TRUE(Released(writeEnd));
}

}  // namespace
}  // namespace tw
