/*
 * Exercises the fake power service and the lock it hands out. Each test builds its own
 * FakePowerControl, so no setting or recorded request carries over. Inhibit fills a lock owned by
 * the caller, and the tests then watch the descriptor, or what the fake reports about it, to learn
 * when the lock was let go.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include "platform/power/FakePowerControl.h"

namespace tw {
namespace {

TEST(InhibitLock, ClosesItsDescriptorOnceWhenReleasedMovedOrDestroyed) {
    FakePowerControl power;
    InhibitLock first;
    ASSERT_EQ(power.Inhibit("sleep:idle", "Tapewise", "why", "block", first).code, 0);
    const int fd = first.Fd();
    ASSERT_GE(fd, 0);
    InhibitLock second(std::move(first));
    EXPECT_FALSE(first.Held());
    EXPECT_EQ(second.Fd(), fd);
    InhibitLock& same = second;  // through a reference: the compiler would warn otherwise
    second = std::move(same);    // self-move keeps the lock
    EXPECT_TRUE(second.Held());
    {
        InhibitLock third = std::move(second);
        EXPECT_EQ(third.Fd(), fd);
    }
    // fcntl gives -1 for a number that is not open, so the end of third's scope must have closed
    // the descriptor.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

TEST(FakePowerControl, LogOffIsAllowedEvenWhenOtherActionsAreRefused) {
    FakePowerControl power;
    power.privilegeCode = -2;
    EXPECT_EQ(power.CheckPrivilege(PowerAction::LogOff).code, 0);
    EXPECT_EQ(power.CheckPrivilege(PowerAction::Reboot).code, -2);
    // Asking for a privilege must not count as performing the action.
    EXPECT_TRUE(power.Performed().empty());
}

TEST(FakePowerControl, RecordsEachInhibitAndSeesItsLockReleased) {
    FakePowerControl power;
    InhibitLock lock;
    ASSERT_EQ(power.Inhibit("sleep:idle", "Tapewise", "Recording to a.wav", "block", lock).code, 0);
    ASSERT_EQ(power.Requests().size(), 1u);
    EXPECT_EQ(power.Requests()[0].inhibitWhat, "sleep:idle");
    EXPECT_EQ(power.Requests()[0].inhibitWho, "Tapewise");
    EXPECT_EQ(power.Requests()[0].inhibitWhy, "Recording to a.wav");
    EXPECT_EQ(power.Requests()[0].inhibitMode, "block");
    ASSERT_EQ(power.LocksHandedOut(), 1u);
    EXPECT_FALSE(power.LockReleased(0));
    lock.Release();
    EXPECT_TRUE(power.LockReleased(0));
    // Index 1 is past the single lock recorded, and the answer is a plain false.
    EXPECT_FALSE(power.LockReleased(1)) << "never handed out";
}

}  // namespace
}  // namespace tw
