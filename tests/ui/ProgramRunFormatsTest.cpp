// The program as a user runs it for a timed recording in a named compressed format: a copy of
// the tapewise binary in a temporary folder (its settings file lands there), the named format
// saved in the per-user named-format file under a temporary XDG_CONFIG_HOME, the built-in
// test input on the offscreen platform, and the file read back with ffprobe.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

#include "platform/codec/CodecManager.h"
#include "platform/codec/NamedFormats.h"

namespace {

using namespace tw;

struct Probe {
    QString formatName;  // container, e.g. "wav" or "mp3"
    QString codecName;   // first audio stream
    double seconds = -1;
};

std::optional<Probe> ProbeFile(const QString& path) {
    QProcess probe;
    probe.start("ffprobe",
                {"-v", "error", "-show_entries", "format=format_name,duration:stream=codec_name",
                 "-of", "default=noprint_wrappers=1", path});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) return std::nullopt;
    Probe result;
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n')) {
        const QString value = line.section('=', 1).trimmed();
        if (line.startsWith("format_name=")) result.formatName = value;
        if (line.startsWith("codec_name=") && result.codecName.isEmpty()) result.codecName = value;
        if (line.startsWith("duration=")) result.seconds = value.toDouble();
    }
    return result;
}

// The codec layer's MPEG Layer-3 record at 128 kBit/s, 44,100 Hz, stereo.
std::optional<codec::FormatRecord> Mp3Record() {
    for (const codec::FormatRecord& record : codec::CodecManager::Instance().Formats(0x55)) {
        const codec::FormatFields f = record.Fields();
        if (f.sampleRate == 44100 && f.channels == 2 && f.avgBytesPerSec == 16000) return record;
    }
    return std::nullopt;
}

class ProgramRunFormats : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        program_ = dir_.filePath("tapewise");
        ASSERT_TRUE(QFile::copy(TAPEWISE_BINARY_DIR "/app/tapewise", program_));
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("TAPEWISE_TEST_INPUT", "tone");
        env_.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
        env_.remove("DISPLAY");
        env_.remove("WAYLAND_DISPLAY");
        env_.insert("QT_QPA_PLATFORM", "offscreen");

        const auto mp3 = Mp3Record();
        ASSERT_TRUE(mp3.has_value()) << "no MPEG Layer-3 128 kBit/s 44,100 Hz stereo format";
        codec::NamedFormats named(dir_.filePath("config/tapewise/formats.ini").toStdString());
        ASSERT_TRUE(named.Save(kFormatName, *mp3));
    }

    // Runs the timed recording; the exit code, or -1 when it did not end normally in time.
    int RunTimedRecording(const QString& fileTemplate) {
        QProcess run;
        run.setProcessEnvironment(env_);
        run.setWorkingDirectory(dir_.path());
        run.start(program_, {"/AR", "/P", "3", "/AX", "/OFILE", fileTemplate, "/OFFORM",
                             QString::fromStdString(kFormatName)});
        if (!run.waitForStarted(10000)) return -1;
        if (!run.waitForFinished(60000)) {
            run.kill();
            run.waitForFinished(10000);
            return -1;
        }
        stderr_ = QString::fromUtf8(run.readAllStandardError());
        return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    }

    QStringList Takes() const { return QDir(dir_.path()).entryList({"take *"}, QDir::Files); }

    static constexpr const char* kFormatName = "Test MP3 128";
    QTemporaryDir dir_;
    QString program_;
    QProcessEnvironment env_;
    QString stderr_;
};

TEST_F(ProgramRunFormats, ANamedMp3FormatRecordsMp3InsideAWaveFile) {
    ASSERT_EQ(RunTimedRecording("take *d *t.wav"), 0) << stderr_.toStdString();
    const QStringList takes = Takes();
    ASSERT_EQ(takes.size(), 1) << takes.join(", ").toStdString();
    EXPECT_TRUE(takes[0].endsWith(".wav")) << takes[0].toStdString();
    const auto probe = ProbeFile(dir_.filePath(takes[0]));
    ASSERT_TRUE(probe.has_value()) << "ffprobe cannot read " << takes[0].toStdString();
    EXPECT_EQ(probe->formatName, "wav");
    EXPECT_EQ(probe->codecName, "mp3");
    // stopped on the first tick after more than three whole seconds
    EXPECT_GT(probe->seconds, 3.4);
    EXPECT_LT(probe->seconds, 8.0);
}

TEST_F(ProgramRunFormats, WithTheWaveToggleOffANamedMp3FormatRecordsAnMp3File) {
    QFile ini(dir_.filePath("Tapewise.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[FileFormat]\nFileExtension=1\n");
    ini.close();

    // The name on the command line is taken as it stands (its extension is fitted to the
    // file type only when the format or the Wave toggle changes in the window), so a user
    // recording headerless MP3 names an .mp3 file.
    ASSERT_EQ(RunTimedRecording("take *d *t.mp3"), 0) << stderr_.toStdString();
    const QStringList takes = Takes();
    ASSERT_EQ(takes.size(), 1) << takes.join(", ").toStdString();
    EXPECT_TRUE(takes[0].endsWith(".mp3")) << takes[0].toStdString();
    const auto probe = ProbeFile(dir_.filePath(takes[0]));
    ASSERT_TRUE(probe.has_value()) << "ffprobe cannot read " << takes[0].toStdString();
    EXPECT_EQ(probe->formatName, "mp3");
    EXPECT_EQ(probe->codecName, "mp3");
    EXPECT_GT(probe->seconds, 3.4);
    EXPECT_LT(probe->seconds, 8.0);
}

}  // namespace
