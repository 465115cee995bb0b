// The sleep inhibitor of the main window, with the real engine on the built-in test input and
// the fake power control: one lock from the start of a recording to its stop, and none for a
// recording that does not start.

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/wavein/TestWaveIn.h"
#include "tests/ui/RecorderDlgFixture.h"

namespace tw::test {
namespace {

using Dlg = CRecorderDlg;
using Request = FakePowerControl::Request;

std::vector<Request> InhibitRequests(const FakePowerControl& power) {
    std::vector<Request> inhibits;
    for (const Request& r : power.Requests())
        if (r.kind == Request::Kind::Inhibit) inhibits.push_back(r);
    return inhibits;
}

using RecorderDlgInhibitTest = RecorderDlgTest;

TEST_F(RecorderDlgInhibitTest, ARecordingHoldsOneLockFromItsStartToItsStop) {
    Dlg& dlg = Make({"/OFFORM", "CD quality", "/OFILE", Path("take *t.wav")});
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "ready"; }, "the state \"ready\""));
    EXPECT_TRUE(InhibitRequests(power_).empty()) << "nothing is inhibited before a recording";

    Click(Dlg::kIdRecord);
    // the window shows the recording once the capture runs: the lock is held by then
    ASSERT_TRUE(WaitUntil([&] { return dlg.windowTitle().endsWith(" - Tapewise"); },
                          "a recording's title"));
    const std::string fileName = std::filesystem::path(dlg.Converter().FileName()).filename();
    ASSERT_EQ(dlg.windowTitle().toStdString(), fileName + " - Tapewise");
    const std::vector<Request> inhibits = InhibitRequests(power_);
    ASSERT_EQ(inhibits.size(), 1u);
    EXPECT_EQ(inhibits[0].inhibitWhat, "sleep:idle");
    EXPECT_EQ(inhibits[0].inhibitWho, "Tapewise");
    EXPECT_EQ(inhibits[0].inhibitWhy, "Recording to " + fileName);  // name without its folder
    EXPECT_EQ(inhibits[0].inhibitMode, "block");
    ASSERT_EQ(power_.LocksHandedOut(), 1u);
    EXPECT_TRUE(dlg.InhibitsSleep());

    // held for the whole recording, not just its first moments
    ASSERT_TRUE(WaitUntil(
        [&] {
            return dlg.Converter().FileName() != "" &&
                   std::filesystem::exists(dlg.Converter().FileName()) &&
                   std::filesystem::file_size(dlg.Converter().FileName()) > 2u * 176400u;
        },
        "two seconds in the recording's file"));
    EXPECT_FALSE(power_.LockReleased(0));

    Click(Dlg::kIdStop);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping(); }, "the stop to finish"));
    EXPECT_TRUE(power_.LockReleased(0)) << "the lock ends with the recording";
    EXPECT_FALSE(dlg.InhibitsSleep());
    EXPECT_EQ(power_.LocksHandedOut(), 1u);

    // the next recording takes a lock of its own, and Exit while recording releases it too
    Click(Dlg::kIdRecord);
    ASSERT_TRUE(WaitUntil([&] { return power_.LocksHandedOut() == 2u; }, "a second sleep lock"));
    EXPECT_FALSE(power_.LockReleased(1));
    dlg.reject();
    ASSERT_TRUE(WaitUntil([&] { return dlg.Destroyed(); }, "the window to close"));
    EXPECT_TRUE(power_.LockReleased(1));
}

// How a recording can fail to start.
struct FailedStart {
    const char* name;
    bool missingFolder;              // the output file cannot be created
    wavein::WaveInCall failingCall;  // else this call of the input device fails
};

// The case's name in the test's title (not its bytes, which change from run to run).
void PrintTo(const FailedStart& failure, std::ostream* out) { *out << failure.name; }

class RecorderDlgFailedStartTest : public RecorderDlgTest,
                                   public ::testing::WithParamInterface<FailedStart> {};

TEST_P(RecorderDlgFailedStartTest, ARecordingThatFailsToStartTakesNoLock) {
    const FailedStart& failure = GetParam();
    auto input = std::make_shared<wavein::TestWaveInService>("tone,speed=4");
    if (!failure.missingFolder)
        input->Control().Fail(failure.failingCall, wavein::MMSYSERR_ALLOCATED);
    waveIn_ = input;
    const std::string file = failure.missingFolder ? Path("missing/take.wav") : Path("take.wav");
    Dlg& dlg = Make({"/OFFORM", "CD quality", "/OFILE", file});
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "ready"; }, "the state \"ready\""));

    Click(Dlg::kIdRecord);
    // the failure is reported and the window is back where it was. The worker shows its
    // message before the window has even begun the stop sequence (still "ready", not yet
    // stopping), so the wait is for the end of that sequence too: the file made to test the
    // name is gone.
    ASSERT_TRUE(WaitUntil([&] { return boxes_.Count() >= 1; }, "a message box"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            return !std::filesystem::exists(file) && !dlg.Stopping() &&
                   Text(Dlg::kIdState) == "ready";
        },
        "the file removed and the state \"ready\""))
        << "the file " << file << " is left behind, or the window is not back";
    EXPECT_TRUE(dlg.Control(Dlg::kIdRecord)->isEnabled());
    EXPECT_TRUE(InhibitRequests(power_).empty()) << boxes_.Shown()[0].text;
    EXPECT_EQ(power_.LocksHandedOut(), 0u);
    EXPECT_FALSE(dlg.InhibitsSleep());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RecorderDlgFailedStartTest,
    ::testing::Values(FailedStart{"FileCannotBeCreated", true, wavein::WaveInCall::Open},
                      FailedStart{"DeviceDoesNotOpen", false, wavein::WaveInCall::Open},
                      FailedStart{"DeviceDoesNotStart", false, wavein::WaveInCall::Start}),
    [](const ::testing::TestParamInfo<FailedStart>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw::test
