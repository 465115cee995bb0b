#include "tests/ui/RecorderDlgFixture.h"

#include <QAbstractButton>
#include <QProcess>
#include <QRegularExpression>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "tests/support/Wait.h"
#include "ui/CBitmapButtonPlus.h"
#include "ui/ConvertThreadPort.h"

namespace tw::test {

// "1:02:03.04" gives ((1 * 60 + 2) * 60 + 3) * 100 + 4 = 372304. A placeholder such as "-" gives
// -1, so a wait for a minimum time simply goes on.
long long Hundredths(const QString& text) {
    static const QRegularExpression form("^(\\d+):(\\d\\d):(\\d\\d)\\.(\\d\\d)$");
    const auto m = form.match(text);
    if (!m.hasMatch()) return -1;
    return ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 +
            m.captured(3).toLongLong()) *
               100 +
           m.captured(4).toLongLong();
}

double ProbeDurationSeconds(const std::string& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                            "default=noprint_wrappers=1:nokey=1", QString::fromStdString(path)});
    if (!probe.waitForFinished(ScaledMs(30000)) || probe.exitCode() != 0) return -1;
    bool ok = false;
    const double seconds = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

void RecorderDlgTest::SetUpTestSuite() {
    // The application is the test binary's: the Qt test application (offscreen), or one the
    // binary makes itself for a real display.
    ASSERT_NE(QApplication::instance(), nullptr) << "the test binary made no QApplication";
    // Four seconds of tone per second: recordings of several buffers in little time.
    setenv("TAPEWISE_TEST_INPUT", "tone,speed=4", 1);
}

void RecorderDlgTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tapewise-dlg-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The named formats are read from $XDG_CONFIG_HOME/tapewise/formats.ini: none here, so
    // only the built-in names exist.
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
}

void RecorderDlgTest::TearDown() {
    dialog_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void RecorderDlgTest::WriteSettings(const std::string& text) {
    std::ofstream(Path("Tapewise.ini")) << text;
}

CRecorderDlg& RecorderDlgTest::Make(std::vector<std::string> arguments) {
    RecorderDlgEnvironment env;
    env.settingsPath = settingsPath_.empty() ? Path("Tapewise.ini") : settingsPath_;
    env.arguments = std::move(arguments);
    env.boxes = &boxes_;
    env.makeConverter = [](CBufferRing* ring) { return MakeConvertThreadPort(ring); };
    if (!realCodecDialogs_) env.codecDialogs = &codecDialogs_;
    env.runAudioSource = audioSourceAnswer_;
    env.runShutdown = shutdownAnswer_;
    env.shell = &shell_;
    env.waveIn = waveIn_;
    env.saveDialog = saveAnswer_;
    env.power = &power_;
    env.endAfterFailure = endAfterFailure_;
    env.outcome = &outcome_;
    dialog_ = std::make_unique<CRecorderDlg>(std::move(env));
    dialog_->show();
    return *dialog_;
}

void RecorderDlgTest::Click(int id) {
    QWidget* control = dialog_->Control(id);
    ASSERT_NE(control, nullptr) << id;
    // A failed assertion ends only this helper; the calling test goes on.
    ASSERT_TRUE(control->isEnabled()) << id;
    // A user's click: picture buttons flip their toggle state before the command arrives.
    if (auto* picture = qobject_cast<CBitmapButtonPlus*>(control)) {
        picture->Click();
    } else {
        auto* button = qobject_cast<QAbstractButton*>(control);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
}

}  // namespace tw::test
