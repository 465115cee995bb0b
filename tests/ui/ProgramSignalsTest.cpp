// The program in an unattended run without any display (no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM in its environment), as a scheduler starts it: a termination signal in the
// middle of a recording leaves a complete file and the settings written; an engine error (a
// device that cannot open, a disk that fills up in the middle of the recording) ends the run
// by itself with status 1 and its message on standard error.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "tests/output/OutputTestSupport.h"
#include "tests/support/program/ProgramRunSupport.h"

namespace {

using tw::test::kProgramDeadlineMs;

std::uint32_t U32(const QByteArray& bytes, qint64 at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.constData() + at, 4);
    return value;  // little-endian host
}

// The chunks of a RIFF WAVE file as this program writes them (no pad bytes).
struct WaveLayout {
    bool ok = false;
    std::string problem;
    std::uint32_t avgBytesPerSec = 0;
    qint64 dataOffset = 0;
    qint64 dataBytes = 0;
    bool infoAfterData = false;
};

WaveLayout ReadLayout(const QString& path) {
    WaveLayout layout;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {false, "cannot open", 0, 0, 0, false};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE")
        return {false, "no RIFF WAVE header", 0, 0, 0, false};
    if (U32(bytes, 4) + 8 != static_cast<std::uint64_t>(bytes.size()))
        return {false, "RIFF size is not the file's", 0, 0, 0, false};
    qint64 at = 12;
    QByteArray previous;
    while (at < bytes.size()) {
        if (at + 8 > bytes.size()) return {false, "chunk header cut off", 0, 0, 0, false};
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size = U32(bytes, at + 4);
        if (at + 8 + size > bytes.size())
            return {false, "chunk " + id.toStdString() + " past the end", 0, 0, 0, false};
        if (id == "fmt " && size >= 16) layout.avgBytesPerSec = U32(bytes, at + 8 + 8);
        if (id == "data") {
            layout.dataOffset = at + 8;
            layout.dataBytes = size;
        }
        if (id == "LIST" && previous == "data" && size >= 4 && bytes.mid(at + 8, 4) == "INFO")
            layout.infoAfterData = at + 8 + size == bytes.size();
        previous = id;
        at += 8 + size;
    }
    layout.ok = layout.avgBytesPerSec != 0 && layout.dataOffset != 0;
    if (!layout.ok) layout.problem = "no fmt or data chunk";
    return layout;
}

double Probe(const QString& path, bool lastPacketEnd) {
    if (lastPacketEnd) return tw::test::ProbeLastPacketEnd(path);
    const auto probe = tw::test::ProbeFile(path);
    return probe ? probe->seconds : -1;
}

// Started as a scheduler would: no display variables and no platform chosen.
class ProgramWithoutDisplay : public tw::test::ProgramRunFixture {
protected:
    void SetUp() override {
        ProgramRunFixture::SetUp();
        WithoutDisplay();
    }
};

struct SignalCase {
    const char* name;
    int signalNumber;
    bool mp3;  // else "CD quality" PCM
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class ProgramSignals : public ProgramWithoutDisplay,
                       public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ProgramSignals, ASignalInTheMiddleOfARecordingLeavesACompleteFile) {
    const SignalCase& c = GetParam();
    QString formatName = "CD quality";
    if (c.mp3) {
        const auto mp3 = tw::test::Mp3Record();
        ASSERT_TRUE(mp3.has_value()) << "no 44.1 kHz stereo MP3 format at 128 kBit/s";
        formatName = "Test MP3";
        SaveNamedFormat(formatName, *mp3);
        ASSERT_FALSE(HasFatalFailure());
    }
    const QString file = dir_.filePath("take.wav");
    QElapsedTimer clock;
    clock.start();
    // A long period: the signal comes first.
    Start({"/AR", "/P", "3600", "/AX", "/OFILE", "take.wav", "/OFFORM", formatName});

    // Until the file holds more than a second of audio; the times bound the recorded length.
    qint64 lastMissingMs = 0;
    qint64 firstGrowthMs = -1;
    qint64 sizeBefore = 0;
    for (;;) {
        ASSERT_LT(clock.elapsed(), kProgramDeadlineMs) << "nothing recorded";
        const qint64 now = clock.elapsed();
        ASSERT_FALSE(run_.waitForFinished(20)) << run_.readAllStandardError().toStdString();
        const QFileInfo info(file);
        if (!info.exists()) {
            lastMissingMs = now;
            continue;
        }
        const qint64 size = info.size();
        if (firstGrowthMs < 0 && size > 100) firstGrowthMs = clock.elapsed();
        const qint64 perSecond = c.mp3 ? 16000 : 176400;
        if (size > 100 + perSecond) {
            sizeBefore = size;
            break;
        }
    }
    ::kill(static_cast<pid_t>(run_.processId()), c.signalNumber);
    const qint64 signalMs = clock.elapsed();
    ASSERT_EQ(Finish(), 0) << stderr_.toStdString();
    const qint64 exitMs = clock.elapsed();

    const WaveLayout layout = ReadLayout(file);
    ASSERT_TRUE(layout.ok) << layout.problem;
    EXPECT_TRUE(layout.infoAfterData) << "no LIST/INFO chunk closing the file";
    EXPECT_GE(layout.dataOffset + layout.dataBytes, sizeBefore) << "audio written before was lost";
    const double dataSeconds = static_cast<double>(layout.dataBytes) / layout.avgBytesPerSec;
    // read to its full length: the length ffprobe gives and where its last packet ends are
    // exactly the data on disk
    EXPECT_NEAR(Probe(file, false), dataSeconds, 0.1);
    EXPECT_NEAR(Probe(file, true), dataSeconds, 0.1);
    // everything recorded until the signal: at least the time since the first audio reached
    // the file, at most the time from the file's creation to the end of the program
    EXPECT_GE(dataSeconds, (signalMs - firstGrowthMs) / 1000.0 - 0.5);
    EXPECT_LE(dataSeconds, (exitMs - lastMissingMs) / 1000.0 + 0.5);

    const QString settings = Settings();
    EXPECT_TRUE(settings.contains("FileName=take.wav")) << settings.toStdString();
    EXPECT_TRUE(settings.contains("RunCounter=1")) << settings.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    SignalAndFormat, ProgramSignals,
    ::testing::Values(SignalCase{"TermWav", SIGTERM, false}, SignalCase{"TermMp3", SIGTERM, true},
                      SignalCase{"IntWav", SIGINT, false}, SignalCase{"IntMp3", SIGINT, true}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

TEST_F(ProgramWithoutDisplay, AnEngineErrorEndsTheRunByItselfWithStatusOneAndSaysWhy) {
    // The real sound input, with an ALSA configuration whose default device is a card that
    // does not exist: the device fails to open inside the recording.
    env_.remove("TAPEWISE_TEST_INPUT");
    const QString alsa = dir_.filePath("alsa.conf");
    QFile config(alsa);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("pcm.!default { type hw card 97 }\nctl.!default { type hw card 97 }\n");
    config.close();
    env_.insert("ALSA_CONFIG_PATH", alsa);
    Start({"/AR", "/P", "3600", "/AX", "/OFILE", "take.wav", "/OFFORM", "CD quality"});
    EXPECT_EQ(Finish(), 1) << stderr_.toStdString();  // -1: it waited for somebody
    EXPECT_TRUE(stderr_.contains("Audio input: The audio input device does not exist."))
        << stderr_.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("take.wav")));
    EXPECT_TRUE(Settings().contains("FileName=take.wav")) << Settings().toStdString();
}

TEST_F(ProgramWithoutDisplay, ACaptureDeviceThatFailsMidRunEndsTheRunWithStatusOneAndAFile) {
    // The real sound input, whose default device fails for good once it has recorded a little,
    // as an unplugged microphone does: ALSA's file plugin writes what it captures to /dev/full.
    env_.remove("TAPEWISE_TEST_INPUT");
    const QString alsa = dir_.filePath("alsa.conf");
    QFile config(alsa);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(
        "pcm.!default { type file slave.pcm { type null } file \"/dev/full\" "
        "format \"raw\" }\nctl.!default { type hw card 97 }\n");
    config.close();
    env_.insert("ALSA_CONFIG_PATH", alsa);
    Start({"/AR", "/P", "3600", "/AX", "/OFILE", "take.wav", "/OFFORM", "CD quality"});
    EXPECT_EQ(Finish(), 1) << stderr_.toStdString();  // -1: it waited for somebody
    if (stderr_.contains("cannot open") || stderr_.contains("does not exist"))
        GTEST_SKIP() << "libasound cannot open the file plugin here: " << stderr_.toStdString();
    EXPECT_TRUE(stderr_.contains("Audio input: ")) << stderr_.toStdString();
    EXPECT_TRUE(stderr_.contains("Capture device 'default' stopped working"))
        << stderr_.toStdString();
    // What was recorded before the failure is in a complete file.
    const QString file = dir_.filePath("take.wav");
    const WaveLayout layout = ReadLayout(file);
    ASSERT_TRUE(layout.ok) << layout.problem;
    EXPECT_GT(layout.dataBytes, 0);
    const double dataSeconds = static_cast<double>(layout.dataBytes) / layout.avgBytesPerSec;
    EXPECT_NEAR(Probe(file, false), dataSeconds, 0.02);
}

TEST_F(ProgramWithoutDisplay, AFullDiskEndsTheRunByItselfWithStatusOneAndACompleteFile) {
    // A real small file system: about three seconds of CD audio at four times real time.
    const std::uint64_t diskBytes = 2u << 20;
    tw::test::TmpfsMount disk(diskBytes);
    if (!disk.IsMounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << disk.Error();
    env_.insert("TAPEWISE_TEST_INPUT", "tone,speed=4");
    const QString file = QString::fromStdString(disk.File("take.wav"));
    Start({"/AR", "/P", "3600", "/AX", "/OFILE", file, "/OFFORM", "CD quality"});
    EXPECT_EQ(Finish(), 1) << stderr_.toStdString();  // -1: it waited for somebody
    // The message's later lines are indented under its caption.
    EXPECT_TRUE(
        stderr_.contains("Tapewise - OutFileWrite: " + file + "\n  \n  No space left on device\n"))
        << stderr_.toStdString();

    // Everything that fitted is in the file, and its header says so.
    const WaveLayout layout = ReadLayout(file);
    ASSERT_TRUE(layout.ok) << layout.problem;
    EXPECT_GT(layout.dataOffset + layout.dataBytes, static_cast<qint64>(diskBytes * 3 / 4));
    const double dataSeconds = static_cast<double>(layout.dataBytes) / layout.avgBytesPerSec;
    EXPECT_NEAR(Probe(file, false), dataSeconds, 0.1);
    EXPECT_NEAR(Probe(file, true), dataSeconds, 0.1);
    EXPECT_TRUE(Settings().contains("FileName=" + file)) << Settings().toStdString();
}

}  // namespace
