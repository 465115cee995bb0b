#pragma once
// Running the real program as a user runs it for an unattended recording: a copy of the
// tapewise binary in a temporary folder (so its settings file lands there), a per-test
// XDG_CONFIG_HOME (the named-format file), the built-in test input, and ffprobe/ffmpeg to read
// back what it wrote.
//
//   class MyTest : public tw::test::ProgramRunFixture {};
//   TEST_F(MyTest, X) { WithoutDisplay(); Start({"/AR", ...}); EXPECT_EQ(Finish(), 0); }

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/codec/CodecManager.h"
#include "tests/support/Wait.h"

namespace tw::test {

// What ffprobe reads from a file: its container, the first audio stream and the duration.
struct FileProbe {
    QString formatName;  // container, e.g. "wav" or "mp3"
    QString codecName;   // first audio stream, e.g. "pcm_s16le" or "mp3"
    int sampleRate = 0;
    int channels = 0;
    double seconds = -1;  // -1 when ffprobe gives no duration ("N/A")
};

// Empty when ffprobe fails on the file (or cannot be run).
std::optional<FileProbe> ProbeFile(const QString& path);

// The end of the last packet ffprobe reads (pts + duration) in seconds; -1 on a failure.
double ProbeLastPacketEnd(const QString& path);

// Decodes the whole file with ffmpeg into nothing: empty when it decoded without a word, else
// what ffmpeg said (or why it could not run).
QString DecodeProblems(const QString& path);

// The codec layer's MPEG Layer-3 record at 44,100 Hz, stereo, with this average byte rate
// (16000 is 128 kBit/s).
std::optional<codec::FormatRecord> Mp3Record(std::uint32_t avgBytesPerSec = 16000);

// The bound on anything the program or a tool run for it does. kProgramDeadline goes to
// WaitUntil, which scales it; kProgramDeadlineMs is the same already scaled (by
// TAPEWISE_TEST_TIME_SCALE), for QProcess and QElapsedTimer.
inline constexpr std::chrono::milliseconds kProgramDeadline{60000};
inline const int kProgramDeadlineMs = ScaledMs(static_cast<int>(kProgramDeadline.count()));

class ProgramRunFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // How the program finds (no) display: OnOffscreen() sets Qt's offscreen platform;
    // WithoutDisplay() removes every display variable, as a timer or cron starts it. Neither
    // called: the environment as the test runner has it, without DISPLAY and WAYLAND_DISPLAY.
    void OnOffscreen();
    void WithoutDisplay();

    // Saves `record` under `name` in the per-test named-format file (for /OFFORM).
    void SaveNamedFormat(const QString& name, const codec::FormatRecord& record);

    // Writes the settings file beside the program.
    void WriteSettings(const QByteArray& text);
    QString Settings() const;

    void Start(const QStringList& arguments);
    // Waits for the end by itself; the exit code, or -1 when it did not end normally in time
    // (it is killed then). Standard error is in stderr_ afterwards.
    int Finish(int deadlineMs = kProgramDeadlineMs);

    QString Path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    QString program_;
    QProcessEnvironment env_;
    QProcess run_;
    QString stderr_;
};

}  // namespace tw::test
