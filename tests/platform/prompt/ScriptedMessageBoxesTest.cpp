#include <gtest/gtest.h>

#include <thread>

#include "platform/prompt/ScriptedMessageBoxes.h"

using namespace tw;

TEST(ScriptedMessageBoxes, AnswersInOrderThenWithTheDefaultButton) {
    ScriptedMessageBoxes boxes;
    boxes.QueueAnswer(MsgAnswer::No);
    boxes.QueueAnswer(MsgAnswer::Cancel);
    EXPECT_EQ(boxes.Ask("c", "t1", MsgIcon::Question, MsgButtons::YesNo), MsgAnswer::No);
    EXPECT_EQ(boxes.Ask("c", "t2", MsgIcon::Question, MsgButtons::YesNoCancel), MsgAnswer::Cancel);
    // The two queued answers are used up here, so YesNo falls back to Yes and Ok to Ok.
    EXPECT_EQ(boxes.Ask("c", "t3", MsgIcon::Question, MsgButtons::YesNo), MsgAnswer::Yes);
    EXPECT_EQ(boxes.Ask("c", "t4", MsgIcon::Warning, MsgButtons::Ok), MsgAnswer::Ok);
    ASSERT_EQ(boxes.Count(), 4u);
    EXPECT_EQ(boxes.Shown()[1].text, "t2");
    EXPECT_FALSE(boxes.Shown()[1].alert);
}

TEST(ScriptedMessageBoxes, AlertFromAnotherThreadIsRecordedAndAwaitable) {
    ScriptedMessageBoxes boxes;
    std::thread worker([&] { boxes.Alert("Tapewise - x", "failed", MsgIcon::Warning); });
    // The bound turns a lost alert into a failure instead of a hang.
    EXPECT_TRUE(boxes.WaitForCount(1, 5000));
    worker.join();
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].alert);
    EXPECT_EQ(shown[0].caption, "Tapewise - x");
}
