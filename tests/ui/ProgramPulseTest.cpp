// The program recording from a PulseAudio server of the test's own, windowless as a timer
// starts it: a source that goes away in the middle of the recording (its module unloaded, as
// an unplugged USB microphone goes) ends the run with one message naming the input, status 1,
// and a whole WAV file with everything recorded until then; one gone before the start is named
// and nothing is recorded.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <vector>

#include "tests/output/OutputTestSupport.h"
#include "tests/support/program/ProgramRunSupport.h"
#include "tests/support/pulse/PulseServer.h"

namespace tw::test {
namespace {

class ProgramPulse : public ProgramRunFixture {
protected:
    void SetUp() override {
        std::string why;
        if (!server_.Start({"module-sine-source source_name=usb frequency=1000 "
                            "source_properties='device.description=\"USB Microphone\"'"},
                           &why)) {
            GTEST_SKIP() << "no PulseAudio server here: " << why;
        }
        ProgramRunFixture::SetUp();  // after the start: the program inherits PULSE_SERVER
        WithoutDisplay();
        env_.remove("TAPEWISE_TEST_INPUT");  // the sound server, as on a desktop
    }
    void TearDown() override {
        if (run_.state() != QProcess::NotRunning) {
            run_.kill();
            run_.waitForFinished(ScaledMs(10000));
        }
    }
    wavein::testing::PulseServer server_;
};

std::vector<std::uint8_t> ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

TEST_F(ProgramPulse, ASourceUnloadedWhileRecordingEndsTheRunWithOneMessageAndAWholeFile) {
    WriteSettings("[Others]\nRecordingDevice=1\nRecordingDeviceName=usb\n");
    Start({"/AR", "/P", "60", "/AX", "/OFILE", "take.wav", "/OFFORM", "CD quality"});
    // Until more than a second of the source's audio is in the file.
    constexpr qint64 kSecond = 176400;
    QElapsedTimer waited;
    waited.start();
    while (QFileInfo(Path("take.wav")).size() <= 44 + kSecond) {
        ASSERT_LT(waited.elapsed(), kProgramDeadlineMs) << "nothing recorded";
        ASSERT_FALSE(run_.waitForFinished(100))
            << "ended before it recorded: " << run_.readAllStandardError().toStdString();
    }
    bool ok = false;
    server_.Pactl({"unload-module", std::to_string(server_.ModuleIndex("source_name=usb"))}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(Finish(), 1) << "-1: it hung\n" << stderr_.toStdString();
    const std::string said = stderr_.toStdString();
    const std::string message = "The audio input 'USB Microphone' is no longer available";
    const auto first = said.find(message);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(message, first + 1), std::string::npos) << "said more than once:\n" << said;
    EXPECT_EQ(said.find("is not connected"), std::string::npos) << said;

    const std::vector<std::uint8_t> bytes = ReadBytes(Path("take.wav"));
    const RiffWalk walk = WalkRiff(bytes);
    ASSERT_EQ(walk.problem, "") << walk.Ids();
    const RiffChunk* data = walk.Find("data");
    ASSERT_NE(data, nullptr) << walk.Ids();
    EXPECT_GE(data->size, kSecond) << "what was recorded before is kept";
    EXPECT_EQ(data->size % 4, 0u) << "whole frames";
    EXPECT_NE(walk.Find("LIST"), nullptr) << "no INFO list: " << walk.Ids();
    EXPECT_FALSE(walk.info.empty()) << walk.Ids();
    const auto probe = ProbeFile(Path("take.wav"));
    ASSERT_TRUE(probe.has_value()) << "ffprobe cannot read the file";
    EXPECT_EQ(probe->codecName, "pcm_s16le");
    EXPECT_EQ(probe->sampleRate, 44100);
    EXPECT_EQ(probe->channels, 2);
    EXPECT_NEAR(probe->seconds, static_cast<double>(data->size) / kSecond, 0.001)
        << "ffprobe's duration is not the header's";
    EXPECT_EQ(DecodeProblems(Path("take.wav")), QString());
}

// The input kept by its name was unplugged since: the run says so, by that name, and records
// nothing, not even from the source that now has the stored position.
TEST_F(ProgramPulse, AStoredInputThatIsGoneIsNamedAndNothingIsRecorded) {
    WriteSettings("[Others]\nRecordingDevice=1\nRecordingDeviceName=alsa_input.usb-gone\n");
    Start({"/AR", "/P", "5", "/AX", "/OFILE", "take.wav", "/OFFORM", "CD quality"});
    ASSERT_EQ(Finish(), 1) << "-1: it hung\n" << stderr_.toStdString();
    EXPECT_TRUE(stderr_.contains("The audio input 'alsa_input.usb-gone' is not connected."))
        << stderr_.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("take.wav")));
    EXPECT_TRUE(Settings().contains("RecordingDeviceName=alsa_input.usb-gone"))
        << "the choice is kept for when the input is back\n"
        << Settings().toStdString();
}

}  // namespace
}  // namespace tw::test
