/*
 * Pins down the text that a message-box implementation writes to a stream, and the answer it gives
 * where nobody can reply. The parameterised cases ask one question per button set; the plain tests
 * cover the layout of multi-line text and alerts written by several threads at once. Each test
 * builds its boxes over its own string stream and compares what the stream holds afterwards.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/prompt/StreamMessageBoxes.h"

using namespace tw;

namespace {

struct AskCase {
    MsgButtons buttons;
    MsgAnswer answer;
    // The whole output expected. With a single button there is no choice to report, so the Ok case
    // has no "[answered ...]" part.
    const char* written;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it the
// struct would be dumped as raw bytes, including a pointer value that can differ between runs.
void PrintTo(const AskCase& c, std::ostream* out) {
    *out << "buttons " << static_cast<int>(c.buttons) << ", answer " << static_cast<int>(c.answer);
}

class StreamMessageBoxesAsk : public testing::TestWithParam<AskCase> {};

TEST_P(StreamMessageBoxesAsk, AnswersWithTheDefaultAndSaysWhichAnswerWasTaken) {
    std::ostringstream out;
    StreamMessageBoxes boxes(out);
    EXPECT_EQ(boxes.Ask("Tapewise", "Question?", MsgIcon::Question, GetParam().buttons),
              GetParam().answer);
    EXPECT_EQ(out.str(), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, StreamMessageBoxesAsk,
    testing::Values(
        AskCase{MsgButtons::Ok, MsgAnswer::Ok, "Tapewise: Question?\n"},
        AskCase{MsgButtons::OkCancel, MsgAnswer::Ok, "Tapewise: Question? [answered OK]\n"},
        AskCase{MsgButtons::YesNo, MsgAnswer::Yes, "Tapewise: Question? [answered Yes]\n"},
        AskCase{MsgButtons::YesNoCancel, MsgAnswer::Yes, "Tapewise: Question? [answered Yes]\n"},
        // Retrying unattended would repeat the failure for ever.
        AskCase{MsgButtons::RetryCancel, MsgAnswer::Cancel,
                "Tapewise: Question? [answered Cancel]\n"}));

TEST(StreamMessageBoxes, EveryKindOfBoxIsWrittenAsOneBlockPerBox) {
    std::ostringstream out;
    StreamMessageBoxes boxes(out);
    boxes.Alert("Tapewise - Open wave input", "The device is busy.", MsgIcon::Error);
    // Lines after the first get a two-space indent, CRLF becomes a plain newline, the blank line
    // in the middle stays as a bare indent, and the final line break adds no further line.
    boxes.ShowLongText("Tapewise - 2 incorrect parameters found.",
                       "Usage: Tapewise [/AR]\r\n\t[/OFFORM name]\r\n\r\n/AR - Auto Record\r\n",
                       MsgIcon::Warning);
    // An empty caption drops the ": " separator as well, so the block begins with the text itself.
    boxes.Ask("", "Wrong parameter\nCorrect parameter is one form following:\nLOGOFF",
              MsgIcon::None, MsgButtons::Ok);
    EXPECT_EQ(out.str(),
              "Tapewise - Open wave input: The device is busy.\n"
              "Tapewise - 2 incorrect parameters found.: Usage: Tapewise [/AR]\n"
              "  \t[/OFFORM name]\n"
              "  \n"
              "  /AR - Auto Record\n"
              "Wrong parameter\n"
              "  Correct parameter is one form following:\n"
              "  LOGOFF\n");
}

TEST(StreamMessageBoxes, AlertsFromSeveralThreadsStayWholeLines) {
    std::ostringstream out;
    StreamMessageBoxes boxes(out);
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it while the worker runs; boxes must be
        // the one shared object, since its concurrent writes are what is tested.
        workers.emplace_back([&boxes, t] {
            for (int i = 0; i < kEach; ++i)
                boxes.Alert("Tapewise - worker " + std::to_string(t),
                            "failure " + std::to_string(i), MsgIcon::Error);
        });
    }
    for (auto& w : workers) w.join();

    std::istringstream in(out.str());
    std::set<std::string> lines;
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        lines.insert(line);
    }
    EXPECT_EQ(count, kThreads * kEach);
    // Thread number and failure number make each alert's text unique, so a set, which folds
    // repeats into one, must still hold 4 * 200 = 800 entries.
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEach)) << "interleaved output";
    EXPECT_TRUE(lines.count("Tapewise - worker 3: failure 199"));
}

}  // namespace
