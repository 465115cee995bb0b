// The program as a process among others: settings files edited by hand, a reader of its
// output that goes away, a file-size limit, Qt's own options on its command line, and a
// display that ends while it records. Each row runs the real binary and reads back what it
// left.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/RequireTools.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/program/ProgramRunSupport.h"

namespace {

using tw::test::ProgramRunFixture;

std::uint32_t U32(const QByteArray& bytes, qsizetype at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.constData() + at, 4);
    return v;
}

// Walks the chunks of a WAV file strictly (each inside the file, word-aligned) and returns the
// data chunk's size; -1 with a reason when the file is not one whole RIFF file.
qint64 DataBytes(const QString& path, std::string& why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = "cannot open";
        return -1;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE") {
        why = "no RIFF WAVE header";
        return -1;
    }
    if (qint64{U32(bytes, 4)} + 8 != bytes.size()) {
        why = "RIFF size " + std::to_string(U32(bytes, 4)) + " for a file of " +
              std::to_string(bytes.size()) + " bytes";
        return -1;
    }
    qint64 data = -1;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const qint64 size = U32(bytes, at + 4);
        if (at + 8 + size > bytes.size()) {
            why = "chunk " + bytes.mid(at, 4).toStdString() + " runs past the end";
            return -1;
        }
        if (bytes.mid(at, 4) == "data") data = size;
        at += 8 + size + (size & 1);
    }
    if (at != bytes.size()) {
        why = std::to_string(bytes.size() - at) + " bytes after the last chunk";
        return -1;
    }
    if (data < 0) why = "no data chunk";
    return data;
}

class ProgramRobustness : public ProgramRunFixture {
protected:
    void SetUp() override {
        ProgramRunFixture::SetUp();
        WithoutDisplay();
    }
    QStringList Takes() const { return QDir(dir_.path()).entryList({"take*"}, QDir::Files); }
    int RunThroughShell(const QString& limitKiB, QString& shown);
};

const QStringList kTwoSeconds = {"/AR",    "/P",       "2",       "/AX",
                                 "/OFILE", "take.wav", "/OFFORM", "CD quality"};

TEST_F(ProgramRobustness, SettingsOutsideTheOptionsRangesAreReplacedByTheirDefaultsAndNamed) {
    // Among them values that cannot size a ring (negative, huge, past the 32-bit range).
    WriteSettings(
        "[Priority]\nProcess=7\n"
        "[Others]\nTotalBuffTime=200000\nBeReadyTime=-1\nClosePeriod=99999999999\n"
        "SplitSizeUnit=9\nViewTapewiseIn=-3\nOptActivePage=4\n");
    Start(kTwoSeconds);
    ASSERT_EQ(Finish(), 0) << stderr_.toStdString();
    for (const char* line : {"Process=7, outside 0 to 2; 1 is used instead.",
                             "TotalBuffTime=200000, outside 0 to 9; 5 is used instead.",
                             "BeReadyTime=-1, outside 0 to 9; 5 is used instead.",
                             "ClosePeriod=2147483647, outside 0 to 32767; 0 is used instead.",
                             "SplitSizeUnit=9, outside 0 to 4; 0 is used instead.",
                             "ViewTapewiseIn=-3, outside 0 to 2; 1 is used instead.",
                             "OptActivePage=4, outside 0 to 3; 0 is used instead."}) {
        EXPECT_TRUE(stderr_.contains(line)) << line << "\n" << stderr_.toStdString();
    }
    std::string why;
    EXPECT_GT(DataBytes(Path("take.wav"), why), 2 * 176400) << why;
    const QString settings = Settings();
    EXPECT_TRUE(settings.contains("TotalBuffTime=5")) << settings.toStdString();
    EXPECT_TRUE(settings.contains("BeReadyTime=5")) << settings.toStdString();

    // TotalBuffTime=-7 alone, and the range's own ends, which stay.
    WriteSettings("[Others]\nTotalBuffTime=-7\nBeReadyTime=0\nClosePeriod=32767\n");
    QFile::remove(Path("take.wav"));
    Start(kTwoSeconds);
    ASSERT_EQ(Finish(), 0) << stderr_.toStdString();
    EXPECT_TRUE(stderr_.contains("TotalBuffTime=-7, outside 0 to 9; 5 is used instead."))
        << stderr_.toStdString();
    EXPECT_FALSE(stderr_.contains("BeReadyTime=")) << stderr_.toStdString();
    EXPECT_FALSE(stderr_.contains("ClosePeriod=")) << stderr_.toStdString();
    EXPECT_GT(DataBytes(Path("take.wav"), why), 2 * 176400) << why;
}

TEST_F(ProgramRobustness, AStoredFormatWithAnAbsurdByteRateRecordsAtItsEncodersRate) {
    // A PCM record as a damaged file could hold it: 44.1 kHz stereo 16-bit, but a byte rate
    // of 4 GB per second. The byte rate is derived, not defining: the encoder's own rate is
    // used, the capture buffers are one second of 176,400 bytes, and the run records.
    tw::codec::FormatRecord record;
    const std::uint8_t header[18] = {1,    0,    2,    0, 0x44, 0xAC, 0, 0, 0x00,
                                     0xFF, 0xFF, 0xFF, 4, 0,    16,   0, 0, 0};
    std::memcpy(record.bytes.data(), header, sizeof header);
    record.byteCount = sizeof header;
    SaveNamedFormat("Damaged", record);
    Start({"/AR", "/P", "2", "/AX", "/OFILE", "take.wav", "/OFFORM", "Damaged"});
    ASSERT_EQ(Finish(), 0) << stderr_.toStdString();
    EXPECT_FALSE(stderr_.contains("cannot")) << stderr_.toStdString();
    QFile file(Path("take.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 44);
    EXPECT_EQ(U32(bytes, 28), 176400u) << "the header's byte rate";
    std::string why;
    EXPECT_GT(DataBytes(Path("take.wav"), why), 176400) << why;
}

// Through bash, for its ulimit and its pipe: `tapewise ... 2>&1 | head -n 2`, under a
// file-size limit of `limitKiB`. The program's own status is in the file "status".
int ProgramRobustness::RunThroughShell(const QString& limitKiB, QString& shown) {
    ProgramRobustness& f = *this;
    QProcess shell;
    shell.setProcessEnvironment(f.env_);
    shell.setWorkingDirectory(f.dir_.path());
    const QString line = "ulimit -f " + limitKiB +
                         "; ./tapewise /AR /P 6 /AX /OFILE take.wav /OFFORM 'CD quality' 2>&1 |"
                         " head -n 2; echo ${PIPESTATUS[0]} > status";
    shell.start("/bin/bash", {"-c", line});
    if (!shell.waitForFinished(tw::test::kProgramDeadlineMs)) {
        shell.kill();
        shell.waitForFinished();
        return -1;
    }
    shown = QString::fromUtf8(shell.readAllStandardOutput());
    QFile status(f.Path("status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    return status.readAll().trimmed().toInt();
}

TEST_F(ProgramRobustness, AFileSizeLimitAndAVanishedReaderEndInTheWriteErrorWithATrueHeader) {
    if (!QFileInfo::exists("/bin/bash")) TW_SKIP_WITHOUT_TOOL("bash is not installed");
    // 600 KiB: about three and a half seconds of CD audio, so the limit falls inside the
    // recording; `head` has gone long before, so every later line meets a closed pipe.
    QString shown;
    const int status = RunThroughShell("600", shown);
    EXPECT_EQ(status, 1) << "141 is SIGPIPE, 153 SIGXFSZ\n" << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("Tapewise: no display")) << shown.toStdString();
    std::string why;
    const qint64 data = DataBytes(Path("take.wav"), why);
    EXPECT_GT(data, 400 * 1024) << why;
    EXPECT_LE(QFileInfo(Path("take.wav")).size(), 600 * 1024);
    EXPECT_TRUE(Settings().contains("RunCounter=1")) << "the settings were saved at the end";
}

TEST_F(ProgramRobustness, AFileSizeLimitIsOneWriteErrorMessage) {
    if (!QFileInfo::exists("/bin/bash")) TW_SKIP_WITHOUT_TOOL("bash is not installed");
    QProcess shell;
    shell.setProcessEnvironment(env_);
    shell.setWorkingDirectory(dir_.path());
    shell.start("/bin/bash", {"-c",
                              "ulimit -f 600; exec ./tapewise /AR /P 6 /AX /OFILE take.wav"
                              " /OFFORM 'CD quality'"});
    ASSERT_TRUE(shell.waitForFinished(tw::test::kProgramDeadlineMs));
    const QString said = QString::fromUtf8(shell.readAllStandardError());
    EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit) << "153 is SIGXFSZ";
    EXPECT_EQ(shell.exitCode(), 1) << said.toStdString();
    EXPECT_EQ(said.count("File too large"), 1) << said.toStdString();
    std::string why;
    EXPECT_GT(DataBytes(Path("take.wav"), why), 400 * 1024) << why;
}

TEST_F(ProgramRobustness, AVanishedReaderAloneChangesNothing) {
    if (!QFileInfo::exists("/bin/bash")) TW_SKIP_WITHOUT_TOOL("bash is not installed");
    QProcess shell;
    shell.setProcessEnvironment(env_);
    shell.setWorkingDirectory(dir_.path());
    // The reader ends before the program writes its first line.
    shell.start("/bin/bash", {"-c",
                              "./tapewise /AR /P 2 /AX /OFILE take.wav /OFFORM 'CD quality' 2>&1 |"
                              " true; echo ${PIPESTATUS[0]} > status"});
    ASSERT_TRUE(shell.waitForFinished(tw::test::kProgramDeadlineMs));
    QFile status(Path("status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    EXPECT_EQ(status.readAll().trimmed(), "0");
    std::string why;
    EXPECT_GT(DataBytes(Path("take.wav"), why), 2 * 176400) << why;
}

TEST_F(ProgramRobustness, QtsOwnOptionsReachTheProgramsParser) {
    if (!tw::test::XvfbServer::Installed()) TW_SKIP_WITHOUT_TOOL("Xvfb is not installed");
    tw::test::XvfbServer x;
    const std::string display = x.Start();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    env_.insert("DISPLAY", QString::fromStdString(display));
    env_.remove("QT_QPA_PLATFORM");
    // Qt applies -style, and the program refuses the line it does not know: the usage
    // window opens (and its text goes to standard error).
    Start({"-style", "fusion"});
    QElapsedTimer waited;
    waited.start();
    QString said;
    while (!said.contains("Incorrect command-line options")) {
        ASSERT_LT(waited.elapsed(), tw::test::kProgramDeadlineMs)
            << "no usage window: " << said.toStdString();
        ASSERT_NE(run_.state(), QProcess::NotRunning) << said.toStdString();
        run_.waitForReadyRead(200);
        said += QString::fromUtf8(run_.readAllStandardError());
    }
    run_.kill();
    run_.waitForFinished();
}

TEST_F(ProgramRobustness, ADisplayThatEndsDuringARecordingEndsItAsAStopWould) {
    if (!tw::test::XvfbServer::Installed()) TW_SKIP_WITHOUT_TOOL("Xvfb is not installed");
    tw::test::XvfbServer x;
    const std::string display = x.Start();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    env_.insert("DISPLAY", QString::fromStdString(display));
    env_.remove("QT_QPA_PLATFORM");
    Start({"/AR", "/OFILE", "take.wav", "/OFFORM", "CD quality"});
    // Until more than a second of audio is in the file.
    QElapsedTimer waited;
    waited.start();
    while (QFileInfo(Path("take.wav")).size() <= 44 + 176400) {
        ASSERT_LT(waited.elapsed(), tw::test::kProgramDeadlineMs) << "nothing recorded";
        ASSERT_FALSE(run_.waitForFinished(100))
            << "ended before it recorded: " << run_.readAllStandardError().toStdString();
    }
    const qint64 seen = QFileInfo(Path("take.wav")).size();
    x.Stop();  // as when the desktop session crashes or logs out
    ASSERT_EQ(Finish(), 1) << "-1: it hung\n" << stderr_.toStdString();
    // Nothing written before is lost (the INFO list comes on top).
    EXPECT_GT(QFileInfo(Path("take.wav")).size(), seen) << stderr_.toStdString();
    EXPECT_TRUE(
        stderr_.contains("Tapewise: the connection to the display was lost; a "
                         "recording under way is finished, then the program ends."))
        << stderr_.toStdString();
    std::string why;
    EXPECT_GE(DataBytes(Path("take.wav"), why), 176400) << why;
    QFile file(Path("take.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("LIST") && bytes.contains("INFOICRD")) << "the INFO list";
    EXPECT_EQ(tw::test::DecodeProblems(Path("take.wav")), QString());
    const QString settings = Settings();
    EXPECT_TRUE(settings.contains("FileName=take.wav")) << "saved at the end\n"
                                                        << settings.toStdString();
}

TEST_F(ProgramRobustness, StaleSettingsTemporariesOfEndedRunsAreRemoved) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const QString stale = Path(QString("Tapewise.ini.new-%1-0").arg(child));
    const QString running = Path(QString("Tapewise.ini.new-%1-0").arg(::getpid()));
    for (const QString& name : {stale, running}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Others]\n");
    }
    env_.remove("XDG_RUNTIME_DIR");  // as under cron
    Start(kTwoSeconds);
    ASSERT_EQ(Finish(), 0) << stderr_.toStdString();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(running)) << "a running writer's temporary is its own";
    // Nothing of Qt's about the missing desktop session in a windowless run's log.
    EXPECT_FALSE(stderr_.contains("XDG_RUNTIME_DIR")) << stderr_.toStdString();
    EXPECT_FALSE(stderr_.contains("QStandardPaths")) << stderr_.toStdString();
}

}  // namespace
