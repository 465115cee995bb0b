// The program as a user runs it for an unattended recording: a copy of the tapewise binary in
// a temporary folder (so its settings file lands there) and the built-in test input, on the
// offscreen platform or with no display at all.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

namespace {

double ProbeDuration(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                            "default=noprint_wrappers=1:nokey=1", path});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) return -1;
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble();
}

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        program_ = dir_.filePath("tapewise");
        ASSERT_TRUE(QFile::copy(TAPEWISE_BINARY_DIR "/app/tapewise", program_));
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("TAPEWISE_TEST_INPUT", "tone");
        env_.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
        // No display of any kind: only /AR runs record, on the offscreen platform.
        env_.remove("DISPLAY");
        env_.remove("WAYLAND_DISPLAY");
        env_.remove("QT_QPA_PLATFORM");
    }

    void Start(const QStringList& arguments) {
        run_.setProcessEnvironment(env_);
        run_.setWorkingDirectory(dir_.path());
        run_.start(program_, arguments);
        ASSERT_TRUE(run_.waitForStarted(10000));
    }

    // Waits for the end; the exit code, or -1 when it did not end normally in time.
    int Finish() {
        if (!run_.waitForFinished(60000)) {
            run_.kill();
            run_.waitForFinished(10000);
            return -1;
        }
        stderr_ = QString::fromUtf8(run_.readAllStandardError());
        return run_.exitStatus() == QProcess::NormalExit ? run_.exitCode() : -1;
    }

    QStringList Takes() const { return QDir(dir_.path()).entryList({"take *.wav"}, QDir::Files); }

    QString Settings() const {
        QFile ini(dir_.filePath("Tapewise.ini"));
        return ini.open(QIODevice::ReadOnly) ? QString::fromUtf8(ini.readAll()) : QString();
    }

    QTemporaryDir dir_;
    QString program_;
    QProcessEnvironment env_;
    QProcess run_;
    QString stderr_;
};

const QStringList kTimedRun = {"/AR",     "/P",        "3", "/AX", "/OFILE", "take *d *t.wav",
                               "/OFFORM", "CD quality"};

TEST_F(ProgramRun, TimedAutomaticRecordingOnTheOffscreenPlatformRecordsStopsAndExits) {
    env_.insert("QT_QPA_PLATFORM", "offscreen");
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
        ASSERT_LT(waited.elapsed(), 30000) << "nothing recorded";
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
