/*
 * Starts the recording program in a folder of its own, and checks the files it wrote with ffprobe
 * and ffmpeg. SetUp copies the binary and builds the environment; the display, settings and format
 * helpers adjust these before Start launches the process, and Finish collects its exit code and
 * error text. The probes are free functions that run a tool through one bounded helper and turn
 * its output into values.
 */
#include "tests/support/program/ProgramRunSupport.h"

#include <QDir>
#include <QFile>

#include "platform/codec/NamedFormats.h"

namespace tw::test {
namespace {

// Runs a tool to its end; false when it could not start or did not end in time.
bool RunTool(QProcess& tool, const QString& program, const QStringList& arguments) {
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.start(program, arguments);
    if (tool.waitForFinished(kProgramDeadlineMs)) return true;
    tool.kill();
    tool.waitForFinished(ScaledMs(10000));
    return false;
}

}  // namespace

std::optional<FileProbe> ProbeFile(const QString& path) {
    QProcess probe;
    if (!RunTool(probe, "ffprobe",
                 {"-v", "error", "-select_streams", "a:0", "-show_entries",
                  "format=format_name,duration:stream=codec_name,sample_rate,channels", "-of",
                  "default=noprint_wrappers=1", path}) ||
        probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return std::nullopt;
    FileProbe result;
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n')) {
        // Takes all text after the first '=', so "sample_rate=44100" gives "44100"; a line without
        // '=' gives an empty value and matches no key.
        const QString value = line.section('=', 1).trimmed();
        bool number = false;
        if (line.startsWith("format_name=")) result.formatName = value;
        if (line.startsWith("codec_name=") && result.codecName.isEmpty()) result.codecName = value;
        if (line.startsWith("sample_rate=")) result.sampleRate = value.toInt();
        if (line.startsWith("channels=")) result.channels = value.toInt();
        if (line.startsWith("duration=")) {
            const double seconds = value.toDouble(&number);
            result.seconds = number ? seconds : -1;
        }
    }
    return result;
}

double ProbeLastPacketEnd(const QString& path) {
    QProcess probe;
    if (!RunTool(probe, "ffprobe",
                 {"-v", "error", "-show_entries", "packet=pts_time,duration_time", "-of", "csv=p=0",
                  path}) ||
        probe.exitCode() != 0)
        return -1;
    const QStringList lines =
        QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty()) return -1;
    // Each line holds start and duration, so "3.000000,0.026122" ends at 3.026122; a line with
    // fewer than two fields counts as a failure.
    const QStringList fields = lines.last().trimmed().split(',');
    return fields.size() < 2 ? -1 : fields[0].toDouble() + fields[1].toDouble();
}

QString DecodeProblems(const QString& path) {
    QProcess decode;
    if (!RunTool(decode, "ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"}))
        return "ffmpeg did not run to its end";
    QString said = QString::fromUtf8(decode.readAllStandardError()).trimmed();
    // A crash or non-zero exit must not look like success when ffmpeg printed nothing, so the exit
    // status is appended and makes the result non-empty.
    if (decode.exitStatus() != QProcess::NormalExit || decode.exitCode() != 0)
        said += QString(" (exit status %1)").arg(decode.exitCode());
    return said;
}

std::optional<codec::FormatRecord> Mp3Record(std::uint32_t avgBytesPerSec) {
    for (const codec::FormatRecord& record : codec::CodecManager::Instance().Formats(0x55)) {
        const codec::FormatFields f = record.Fields();
        // Returns the first listed record that matches all three fields; 128,000 bits per second
        // divided by 8 gives the default 16000.
        if (f.sampleRate == 44100 && f.channels == 2 && f.avgBytesPerSec == avgBytesPerSec)
            return record;
    }
    return std::nullopt;
}

void ProgramRunFixture::SetUp() {
    // A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so no case
    // runs without its copied program.
    ASSERT_TRUE(dir_.isValid());
    program_ = dir_.filePath("tapewise");
    ASSERT_TRUE(QFile::copy(TAPEWISE_BINARY_DIR "/app/tapewise", program_));
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("TAPEWISE_TEST_INPUT", "tone");
    env_.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
    env_.remove("DISPLAY");
    env_.remove("WAYLAND_DISPLAY");
}

void ProgramRunFixture::OnOffscreen() {
    env_.remove("DISPLAY");
    env_.remove("WAYLAND_DISPLAY");
    env_.insert("QT_QPA_PLATFORM", "offscreen");
}

void ProgramRunFixture::WithoutDisplay() {
    env_.remove("DISPLAY");
    env_.remove("WAYLAND_DISPLAY");
    env_.remove("QT_QPA_PLATFORM");
}

void ProgramRunFixture::SaveNamedFormat(const QString& name, const codec::FormatRecord& record) {
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("config/tapewise")));
    codec::NamedFormats named(dir_.filePath("config/tapewise/formats.ini").toStdString());
    ASSERT_TRUE(named.Save(name.toStdString(), record)) << name.toStdString();
}

void ProgramRunFixture::WriteSettings(const QByteArray& text) {
    QFile ini(dir_.filePath("Tapewise.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ASSERT_EQ(ini.write(text), text.size());
}

// An empty result means a missing file as well as an empty one.
QString ProgramRunFixture::Settings() const {
    QFile ini(dir_.filePath("Tapewise.ini"));
    return ini.open(QIODevice::ReadOnly) ? QString::fromUtf8(ini.readAll()) : QString();
}

void ProgramRunFixture::Start(const QStringList& arguments) {
    // The process gets a copy of env_ here, so display choices made later don't affect it;
    // relative file names land in the temporary folder.
    run_.setProcessEnvironment(env_);
    run_.setWorkingDirectory(dir_.path());
    run_.start(program_, arguments);
    ASSERT_TRUE(run_.waitForStarted(ScaledMs(10000)));
}

int ProgramRunFixture::Finish(int deadlineMs) {
    const bool ended = run_.waitForFinished(deadlineMs);
    if (!ended) {
        run_.kill();
        run_.waitForFinished(ScaledMs(10000));
    }
    // Read after a kill too, so a timed-out run still leaves its messages in stderr_.
    stderr_ = QString::fromUtf8(run_.readAllStandardError());
    if (!ended) return -1;
    return run_.exitStatus() == QProcess::NormalExit ? run_.exitCode() : -1;
}

}  // namespace tw::test
