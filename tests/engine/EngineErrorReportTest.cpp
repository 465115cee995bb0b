// The conversion report: texts, captions, the error state and the posting rule.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "engine/EngineErrorReport.h"
#include "engine/EngineMessages.h"
#include "engine/QueueMessageSink.h"
#include "platform/prompt/ScriptedMessageBoxes.h"

namespace tw {
namespace {

// Checks what a failed conversion shows the user and posts to the main window, and that only the
// first report of an error episode has any effect. The text builder is tested alone first, then
// the whole report runs against a queue and scripted message boxes that record what reaches them.
// A shared atomic state ties the reports together: a report turns it to -1, and later ones are
// dropped until it is set to another value. The fake writer hands out its code once and counts the
// requests, which shows whether a report consumed the error.
class FakeWriter final : public WriterErrorSource {
public:
    explicit FakeWriter(std::uint32_t code) : code_(code) {}
    std::uint32_t TakeLastError() override {
        ++taken;
        return std::exchange(code_, 0);
    }
    int taken = 0;

private:
    std::uint32_t code_;
};

TEST(ConvertErrorText, ByKind) {
    struct Case {
        ConvertErrorKind kind;
        std::uint32_t code;
        const char* text;
    };
    // Codec and Message texts need neither writer nor path, hence the null and empty arguments
    // below. Unlisted codec codes fall back to unpadded uppercase hex, so 0xBEEF ends as
    // "(0xBEEF)".
    const Case cases[] = {
        {ConvertErrorKind::Codec, 512, "The requested operation cannot be performed."},
        {ConvertErrorKind::Codec, 5, "The specified handle is invalid."},
        {ConvertErrorKind::Codec, 515, "The user chose the Cancel button or the Close command"},
        {ConvertErrorKind::Codec, 1, "Unknown error code (0x1)"},
        {ConvertErrorKind::Codec, 0xBEEF, "Unknown error code (0xBEEF)"},
        {ConvertErrorKind::Message, kIdsConversionOrWritingError, "Conversion or Writing Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ConvertErrorText(c.kind, c.code, nullptr, ""), c.text);
    }
}

TEST(ConvertErrorText, FileTextsNameTheFileAndTheSystemsReason) {
    FakeWriter closed(6);  // the writer's code for a write on a closed file
    // The code argument is 0 here, so the expected reason can only come from the writer.
    EXPECT_EQ(ConvertErrorText(ConvertErrorKind::File, 0, &closed, "/rec/a.wav"),
              std::string("/rec/a.wav\n\n") + std::strerror(6));
    EXPECT_EQ(closed.taken, 1);
    FakeWriter own(0x20000001);  // a code of the writer's own, unknown to the system
    EXPECT_EQ(ConvertErrorText(ConvertErrorKind::File, 0, &own, "/rec/a.wav"),
              "/rec/a.wav\n\nUnknown error code (0x20000001)");
    EXPECT_EQ(SystemErrorText(28), std::strerror(28));
    EXPECT_EQ(SystemErrorText(100000), "");
}

TEST(ReportConvertError, PostsThenShowsOncePerEpisode) {
    QueueMessageSink sink;
    ScriptedMessageBoxes boxes;
    std::atomic<std::int32_t> state{3};
    ReportConvertError(state, &sink, &boxes, ConvertErrorKind::Codec, kIdsAcmStreamConvert, 512,
                       nullptr, "");
    EXPECT_EQ(state.load(), -1);
    ASSERT_EQ(sink.Size(), 1u);
    // Drain also empties the queue, so the size check after the second report counts that report
    // alone.
    EXPECT_EQ(sink.Drain()[0], (PostedMessage{WM_ENGINE_ERROR, 0, 0}));
    ASSERT_EQ(boxes.Count(), 1u);
    const ShownBox box = boxes.Shown()[0];
    EXPECT_EQ(box.caption, "Tapewise - acmStreamConvert");
    EXPECT_EQ(box.text, "The requested operation cannot be performed.");
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    EXPECT_TRUE(box.alert);

    FakeWriter writer(28);
    ReportConvertError(state, &sink, &boxes, ConvertErrorKind::File, kIdsOutFileWrite, 0, &writer,
                       "/rec/a.wav");
    EXPECT_EQ(sink.Size(), 0u) << "suppressed while the error state holds";
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(writer.taken, 0) << "a suppressed report leaves the writer's error alone";

    // The writer still holds 28 because the dropped report never took it, so the same object can
    // supply the reason for the next box.
    state = 2;  // a start leaves the error state
    ReportConvertError(state, &sink, &boxes, ConvertErrorKind::File, kIdsOutFileWrite, 0, &writer,
                       "/rec/a.wav");
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Shown()[1].caption, "Tapewise - OutFileWrite");
    EXPECT_EQ(boxes.Shown()[1].text, std::string("/rec/a.wav\n\n") + std::strerror(28));
}

// The conversion thread and a format service on the user-interface thread can fail at the same
// moment; the user still gets one message and the main window one stop request.
TEST(ReportConvertError, TwoThreadsFailingAtOnceGiveOneMessage) {
    constexpr int kRounds = 300;
    QueueMessageSink sink;
    ScriptedMessageBoxes boxes;
    std::atomic<std::int32_t> state{3};
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Without this reset, the -1 left by the previous round would suppress both reports.
        state = 3;
        std::atomic<int> waiting{2};
        auto report = [&](unsigned operationId) {
            // Each thread counts itself down from 2 and then spins until 0, so neither reports
            // before the other is running.
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
                std::this_thread::yield();  // both threads report as close together as can be
            }
            ReportConvertError(state, &sink, &boxes, ConvertErrorKind::Codec, operationId, 512,
                               nullptr, "");
        };
        std::thread conversion(report, kIdsAcmStreamConvert);
        std::thread service(report, kIdsAcmFormatDetails);
        // Both joins come before the checks: a failing ASSERT returns from the test, and
        // destroying a joinable std::thread would terminate the process.
        conversion.join();
        service.join();
        EXPECT_EQ(state.load(), -1);
        // Boxes accumulate over the rounds, so round 0 expects 1 and round 299 expects 300,
        // whereas the drained sink expects 1 each time.
        ASSERT_EQ(boxes.Count(), static_cast<std::size_t>(round + 1));
        ASSERT_EQ(sink.Drain().size(), 1u);
    }
}

}  // namespace
}  // namespace tw
