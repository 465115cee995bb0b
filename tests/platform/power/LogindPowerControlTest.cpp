#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/power/LogindPowerControl.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Wait.h"
#include "tests/support/logind/LogindTestBus.h"

namespace tw {
namespace {

using test::LogindStandIn;

using test::ScopedEnv;

class LogindPowerControlTest : public ::testing::Test {
protected:
    // The shared bus comes with a core application (not the Qt test application's widgets
    // one): the power service needs only QtCore's event loop and QtDBus.
    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // bus_ without checking it for null.
        std::string error;
        bus_ = test::LogindTestBus::Get(error);
        ASSERT_NE(bus_, nullptr) << error;
    }

    LogindStandIn& StandIn() { return bus_->StandIn(); }

    test::LogindTestBus* bus_ = nullptr;
};

// One row per action, so the same loop can drive a privilege query and the action itself. A null
// query marks an action that has nothing to ask.
struct ActionCase {
    PowerAction action;
    const char* query;   // the permission query, or null for log off
    const char* method;  // the action's method
};

const ActionCase kActions[] = {
    {PowerAction::LogOff, nullptr, "TerminateSession"},
    {PowerAction::Reboot, "CanReboot", "Reboot"},
    {PowerAction::Halt, "CanHalt", "Halt"},
    {PowerAction::PowerOff, "CanPowerOff", "PowerOff"},
};

// Only "yes" gives 0. The answer "challenge", which would need a password, counts as a refusal
// just like "no" and "na", and the message must quote the answer received.
TEST_F(LogindPowerControlTest, PrivilegeAsksTheMatchingQueryAndGrantsOnlyYes) {
    LogindPowerControl power(bus_->Client());
    const struct {
        const char* answer;
        int code;
    } answers[] = {{"yes", 0}, {"no", -2}, {"challenge", -2}, {"na", -2}};
    for (const ActionCase& c : kActions) {
        if (!c.query) continue;
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(c.query) + " answering " + a.answer);
            StandIn().SetAnswer(QString::fromLatin1(a.answer));
            // Drops the call of the previous pass. Three queries with four answers make twelve
            // passes, and each must see exactly one call.
            StandIn().Clear();
            const PowerResult result = power.CheckPrivilege(c.action);
            EXPECT_EQ(result.code, a.code) << result.message;
            if (a.code != 0) {
                EXPECT_NE(result.message.find(a.answer), std::string::npos);
            }
            const auto calls = StandIn().Calls();
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].method, QString::fromLatin1(c.query));
            EXPECT_FALSE(calls[0].interactiveAllowed);
        }
    }
}

TEST_F(LogindPowerControlTest, LogOffNeedsNoPrivilegeAndAsksNothing) {
    LogindPowerControl power(bus_->Client());
    StandIn().SetAnswer(QStringLiteral("no"));
    EXPECT_EQ(power.CheckPrivilege(PowerAction::LogOff).code, 0);
    EXPECT_TRUE(StandIn().Calls().empty());
}

TEST_F(LogindPowerControlTest, EachActionSendsItsCallWithInteractiveFalse) {
    // With a session id at hand, log off needs no lookup first, which is why the single-call check
    // below holds for it too.
    ScopedEnv session("XDG_SESSION_ID", "c12");
    LogindPowerControl power(bus_->Client());
    for (const ActionCase& c : kActions) {
        SCOPED_TRACE(c.method);
        StandIn().Clear();
        const PowerResult result = power.Perform(c.action);
        EXPECT_EQ(result.code, 0) << result.message;
        const auto calls = StandIn().Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, QString::fromLatin1(c.method));
        EXPECT_FALSE(calls[0].interactiveAllowed);
        ASSERT_EQ(calls[0].arguments.size(), 1);
        // TerminateSession takes the session id as its one argument, while the other three methods
        // take a boolean.
        if (c.action == PowerAction::LogOff) {
            EXPECT_EQ(calls[0].arguments[0].toString(), QStringLiteral("c12"));
        } else {
            // interactive = false: never a password dialog, never forced.
            EXPECT_EQ(calls[0].arguments[0].userType(), QMetaType::Bool);
            EXPECT_FALSE(calls[0].arguments[0].toBool());
        }
    }
}

TEST_F(LogindPowerControlTest, LogOffWithoutSessionVariableFindsTheSessionOfThisProcess) {
    ScopedEnv session("XDG_SESSION_ID", nullptr);
    LogindPowerControl power(bus_->Client());
    const PowerResult result = power.Perform(PowerAction::LogOff);
    EXPECT_EQ(result.code, 0) << result.message;
    const auto calls = StandIn().Calls();
    // The order matters: the session is looked up first, and the id that came back is what gets
    // terminated.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, QStringLiteral("GetSessionByPID"));
    // value(0) yields an invalid variant when the argument is absent, so a missing argument fails
    // the comparison instead of indexing out of range.
    EXPECT_EQ(calls[0].arguments.value(0).toUInt(), static_cast<uint>(::getpid()));
    EXPECT_EQ(calls[1].method, QStringLiteral("TerminateSession"));
    EXPECT_EQ(calls[1].arguments.value(0).toString(),
              QString::fromLatin1(LogindStandIn::kSessionId));
}

TEST_F(LogindPowerControlTest, RefusedActionIsReportedWithTheSystemsReason) {
    ScopedEnv session("XDG_SESSION_ID", "3");
    LogindPowerControl power(bus_->Client());
    StandIn().SetRefuseActions(true);
    for (const ActionCase& c : kActions) {
        SCOPED_TRACE(c.method);
        const PowerResult result = power.Perform(c.action);
        EXPECT_EQ(result.code, -1);
        EXPECT_NE(result.message.find("Interactive authentication required"), std::string::npos)
            << result.message;
        EXPECT_NE(result.message.find(c.method), std::string::npos) << result.message;
    }
}

TEST_F(LogindPowerControlTest, MissingServiceOrBusIsUnreachableNotRefused) {
    StandIn().SetServiceRegistered(false);
    {
        LogindPowerControl power(bus_->Client(), 5000);
        const PowerResult result = power.CheckPrivilege(PowerAction::Reboot);
        EXPECT_EQ(result.code, -1);
        EXPECT_NE(result.message.find("ServiceUnknown"), std::string::npos) << result.message;
        EXPECT_EQ(power.Perform(PowerAction::PowerOff).code, -1);
        InhibitLock lock;
        EXPECT_EQ(power.Inhibit("sleep:idle", "Tapewise", "Recording", "block", lock).code, -1);
        EXPECT_FALSE(lock.Held());
    }
    // The bus is shared with other tests, so the service has to be put back. The checks above are
    // all non-fatal, so a failing one cannot skip this line.
    StandIn().SetServiceRegistered(true);

    // No socket exists at this path, so the connection is never established and each request has
    // to fail without a bus.
    LogindPowerControl dead(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/tapewise-bus"), QStringLiteral("dead")));
    EXPECT_EQ(dead.CheckPrivilege(PowerAction::Halt).code, -1);
    EXPECT_EQ(dead.Perform(PowerAction::Reboot).code, -1);
    EXPECT_TRUE(StandIn().Calls().empty());
}

TEST_F(LogindPowerControlTest, InhibitHoldsTheReturnedDescriptorUntilReleased) {
    LogindPowerControl power(bus_->Client());
    InhibitLock lock;
    const PowerResult result =
        power.Inhibit("sleep:idle", "Tapewise", "Recording to a file", "block", lock);
    ASSERT_EQ(result.code, 0) << result.message;
    ASSERT_TRUE(lock.Held());

    const auto calls = StandIn().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, QStringLiteral("Inhibit"));
    // Four strings in the order what, who, why, mode. Swapping two would still be a valid call, so
    // the whole list is compared.
    EXPECT_EQ(calls[0].arguments,
              (QVariantList{QStringLiteral("sleep:idle"), QStringLiteral("Tapewise"),
                            QStringLiteral("Recording to a file"), QStringLiteral("block")}));

    // The service sees the lock as held while our copy of the descriptor is open: its write
    // end has a reader. Once released, the write end reports an error as soon as the last copy
    // is gone (the service's own copy goes when its reply has been sent, a moment later).
    const int writeEnd = StandIn().InhibitWriteEnd();
    ASSERT_GE(writeEnd, 0);
    pollfd p{writeEnd, 0, 0};  // no events asked for: only errors and hang-ups are reported
    // A zero timeout makes poll return at once, and 0 means that no error is pending, so a reader
    // still exists.
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "the lock was not held";
    lock.Release();
    // This poll has to wait, because the service's copy may close slightly after ours. It returns
    // as soon as the error appears, so the long limit costs time only on failure.
    EXPECT_EQ(::poll(&p, 1, test::ScaledMs(30000)), 1) << "the lock was not released";
    EXPECT_TRUE(p.revents & POLLERR);
}

}  // namespace
}  // namespace tw
