// The program as a user runs it for a timed recording in a named compressed format: a copy of
// the tapewise binary in a temporary folder (its settings file lands there), the named format
// saved in the per-user named-format file under a temporary XDG_CONFIG_HOME, the built-in
// test input on the offscreen platform, and the file read back with ffprobe.

#include <gtest/gtest.h>

#include <QDir>

#include "tests/support/program/ProgramRunSupport.h"

namespace {

using tw::test::ProbeFile;

class ProgramRunFormats : public tw::test::ProgramRunFixture {
protected:
    void SetUp() override {
        ProgramRunFixture::SetUp();
        if (HasFatalFailure()) return;
        OnOffscreen();
        const auto mp3 = tw::test::Mp3Record();
        ASSERT_TRUE(mp3.has_value()) << "no MPEG Layer-3 128 kBit/s 44,100 Hz stereo format";
        SaveNamedFormat(kFormatName, *mp3);
    }

    // Runs the timed recording; the exit code, or -1 when it did not end normally in time.
    int RunTimedRecording(const QString& fileTemplate) {
        Start({"/AR", "/P", "3", "/AX", "/OFILE", fileTemplate, "/OFFORM", kFormatName});
        if (HasFatalFailure()) return -1;
        return Finish();
    }

    QStringList Takes() const { return QDir(dir_.path()).entryList({"take *"}, QDir::Files); }

    static constexpr const char* kFormatName = "Test MP3 128";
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
    WriteSettings("[FileFormat]\nFileExtension=1\n");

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
