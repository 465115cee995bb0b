// The program as a user runs it for an unattended recording: a copy of the tapewise binary in
// a temporary folder (so its settings file lands there) and the built-in test input, on the
// offscreen platform or with no display at all.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <csignal>

#include "tests/support/program/ProgramRunSupport.h"

namespace {

double ProbeDuration(const QString& path) {
    const auto probe = tw::test::ProbeFile(path);
    return probe ? probe->seconds : -1;
}

class ProgramRun : public tw::test::ProgramRunFixture {
protected:
    void SetUp() override {
        ProgramRunFixture::SetUp();
        // No display of any kind: only /AR runs record, on the offscreen platform.
        WithoutDisplay();
    }

    QStringList Takes() const { return QDir(dir_.path()).entryList({"take *.wav"}, QDir::Files); }
};

const QStringList kTimedRun = {"/AR",     "/P",        "3", "/AX", "/OFILE", "take *d *t.wav",
                               "/OFFORM", "CD quality"};

TEST_F(ProgramRun, TimedAutomaticRecordingOnTheOffscreenPlatformRecordsStopsAndExits) {
    OnOffscreen();
    Start(kTimedRun);
    ASSERT_EQ(Finish(), 0) << stderr_.toStdString();
    const QStringList takes = Takes();
    ASSERT_EQ(takes.size(), 1) << takes.join(", ").toStdString();
    // stopped on the first tick after more than three whole seconds
    const double seconds = ProbeDuration(dir_.filePath(takes[0]));
    EXPECT_GT(seconds, 3.4);
    EXPECT_LT(seconds, 8.0);
    const QString settings = Settings();
    EXPECT_TRUE(settings.contains("RunCounter=1")) << settings.toStdString();
    EXPECT_TRUE(settings.contains("FileName=take *d *t.wav")) << settings.toStdString();
}

TEST_F(ProgramRun, WithoutADisplayAnAutomaticRecordingRunsWithoutAWindow) {
    Start(kTimedRun);
    ASSERT_EQ(Finish(), 0) << stderr_.toStdString();
    EXPECT_TRUE(stderr_.contains("recording without a window")) << stderr_.toStdString();
    ASSERT_EQ(Takes().size(), 1);
    EXPECT_GT(ProbeDuration(dir_.filePath(Takes()[0])), 3.4);
}

TEST_F(ProgramRun, WithoutADisplayAndWithoutAutomaticRecordingNothingStarts) {
    Start({"/OFILE", "take.wav"});
    EXPECT_EQ(Finish(), 2);
    EXPECT_TRUE(stderr_.contains("no display")) << stderr_.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("Tapewise.ini")));
}

TEST_F(ProgramRun, TerminationStopsTheRecordingAndClosesTheFile) {
    Start({"/AR", "/OFILE", "take *d *t.wav", "/OFFORM", "CD quality"});
    // Until the file holds more than its header (a second of audio has been written).
    qint64 size = 0;
    QElapsedTimer waited;
    waited.start();
    while (size <= 44 + 176400) {
        ASSERT_LT(waited.elapsed(), tw::test::ScaledMs(30000)) << "nothing recorded";
        ASSERT_FALSE(run_.waitForFinished(100)) << "ended before it recorded";
        const QStringList takes = Takes();
        size = takes.isEmpty() ? 0 : QFileInfo(dir_.filePath(takes[0])).size();
    }
    ::kill(static_cast<pid_t>(run_.processId()), SIGTERM);
    ASSERT_EQ(Finish(), 0) << stderr_.toStdString();
    ASSERT_EQ(Takes().size(), 1);
    // header and INFO list written at the close: the whole data is readable
    EXPECT_GE(ProbeDuration(dir_.filePath(Takes()[0])), 1.0);
}

TEST_F(ProgramRun, AnAutomaticRecordingThatCannotCreateItsFileEndsWithStatusOne) {
    Start({"/AR", "/P", "1", "/AX", "/OFILE", dir_.filePath("missing/take.wav"), "/OFFORM",
           "CD quality"});
    EXPECT_EQ(Finish(), 1) << stderr_.toStdString();
    EXPECT_TRUE(stderr_.contains("missing/take.wav")) << stderr_.toStdString();
}

}  // namespace
