/*
 * Checks that a RunOutcome begins at the normal exit status, changes to 1 after either failure
 * mark or both, and keeps that status when a mark is repeated.
 */
#include <gtest/gtest.h>

#include "app/RunOutcome.h"

namespace tw {
namespace {

TEST(UnattendedExitStatus, FailuresOfTheRunAreRememberedForItsStatus) {
    struct Case {
        bool engineError;
        bool autoRecordFailed;
        int status;
    };
    for (const Case c :
         {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 1}, Case{true, true, 1}}) {
        SCOPED_TRACE(testing::Message() << c.engineError << c.autoRecordFailed);
        RunOutcome outcome;
        EXPECT_EQ(outcome.ExitStatus(), RunOutcome::kExitNormal);
        // Each mark is set on its own condition, so the last row proves that two failures still
        // give 1 and do not add up to 2.
        if (c.engineError) outcome.EngineErrorEndedRecording();
        if (c.autoRecordFailed) outcome.AutoRecordNotStarted();
        EXPECT_EQ(outcome.ExitStatus(), c.status);
        // Marks stay: the status is read only at the end of the run.
        if (c.engineError) outcome.EngineErrorEndedRecording();
        EXPECT_EQ(outcome.ExitStatus(), c.status);
    }
    EXPECT_EQ(RunOutcome::kExitEngineError, 1);
    EXPECT_EQ(RunOutcome::kExitNoDisplay, 2);
}

}  // namespace
}  // namespace tw
