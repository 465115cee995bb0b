// The program as a user runs it for an unattended recording: a copy of the tapewise binary in
// a temporary folder (so its settings file lands there), the built-in test input, the
// offscreen platform.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

double ProbeDuration(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                            "default=noprint_wrappers=1:nokey=1", path});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) return -1;
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble();
}

TEST(ProgramRun, TimedAutomaticRecordingRecordsStopsAndExits) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath("tapewise");
    ASSERT_TRUE(QFile::copy(TAPEWISE_BINARY_DIR "/app/tapewise", program));

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TAPEWISE_TEST_INPUT", "tone");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(dir.path());
    run.start(program, {"/AR", "/P", "3", "/AX", "/OFILE", "take *d *t.wav", "/OFFORM",
                        "CD quality"});
    ASSERT_TRUE(run.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    const QStringList takes = QDir(dir.path()).entryList({"take *.wav"}, QDir::Files);
    ASSERT_EQ(takes.size(), 1) << takes.join(", ").toStdString();
    // stopped on the first tick after more than three whole seconds
    const double seconds = ProbeDuration(dir.filePath(takes[0]));
    EXPECT_GT(seconds, 3.4);
    EXPECT_LT(seconds, 8.0);

    QFile ini(dir.filePath("Tapewise.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString settings = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(settings.contains("RunCounter=1")) << settings.toStdString();
    EXPECT_TRUE(settings.contains("FileName=take *d *t.wav")) << settings.toStdString();
}

}  // namespace
