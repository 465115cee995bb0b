// main_window_shot OUT.png [SECONDS [TAG]]: a picture of the main window while it records the
// built-in test input (a tone) into a temporary folder, taken after SECONDS (default 4) of
// recording, in "CD quality" or, with a format tag (0x31: GSM 6.10), in that tag's first
// format. Runs on any Qt platform, the offscreen one included; QT_SCALE_FACTOR=2 gives the
// picture at twice the pixels.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CRecorderDlg.h"
#include "platform/codec/CodecManager.h"
#include "platform/codec/NamedFormats.h"
#include "platform/power/FakePowerControl.h"
#include "platform/prompt/ScriptedMessageBoxes.h"
#include "platform/shell/FakeShell.h"
#include "ui/ConvertThreadPort.h"

using namespace tw;

namespace {

// The condition is tested before each round of events, so one that already holds returns true at
// once. Running the events here, on the calling thread, is what lets the dialog move on while main
// waits. The timeout is looked at only between rounds, so a slow handler can overrun it.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: main_window_shot OUT.png [SECONDS [TAG]]\n");
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 4;
    if (std::getenv("TAPEWISE_TEST_INPUT") == nullptr) setenv("TAPEWISE_TEST_INPUT", "tone", 1);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "main_window_shot: no temporary folder\n");
        return 1;
    }
    const std::string folder = dir.path().toStdString();
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);

    ScriptedMessageBoxes boxes;
    FakeShell shell;
    FakePowerControl power;
    RecorderDlgEnvironment env;
    env.settingsPath = folder + "/Tapewise.ini";
    // Recorded into the temporary folder under a name as a user gives it, so the Name field
    // shows that name and not the folder.
    QDir::setCurrent(dir.path());
    std::string formatName = "CD quality";
    if (argc > 3) {
        const auto tag = static_cast<std::uint16_t>(std::strtoul(argv[3], nullptr, 0));
        const std::vector<codec::FormatRecord> formats =
            codec::CodecManager::Instance().Formats(tag);
        codec::FormatTagDetails details{};
        if (formats.empty() || codec::CodecManager::Instance().TagDetails(tag, details) != 0 ||
            !QDir().mkpath(dir.filePath("config/tapewise"))) {
            std::fprintf(stderr, "main_window_shot: no format of tag %s\n", argv[3]);
            return 1;
        }
        formatName = details.name;
        if (!codec::NamedFormats(folder + "/config/tapewise/formats.ini")
                 .Save(formatName, formats[0])) {
            std::fprintf(stderr, "main_window_shot: could not save the format\n");
            return 1;
        }
    }
    env.arguments = {"/OFFORM", formatName, "/OFILE", "Interview *d *t.wav"};
    env.boxes = &boxes;
    env.shell = &shell;
    env.power = &power;
    env.makeConverter = [](CBufferRing* ring) { return MakeConvertThreadPort(ring); };
    int result = 0;
    {
        CRecorderDlg dialog(std::move(env));
        dialog.show();
        dialog.OnRecord();
        const bool recording = WaitUntil(
            [&] {
                return dialog.ControlText(CRecorderDlg::kIdRecordingTime)
                    .startsWith(QStringLiteral("0:00:0%1").arg(seconds));
            },
            (seconds + 20) * 1000);
        if (!recording) {
            std::fprintf(stderr, "main_window_shot: the recording did not start\n");
            result = 1;
        } else if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]))) {
            std::fprintf(stderr, "main_window_shot: could not write %s\n", argv[1]);
            result = 1;
        }
        dialog.reject();
        WaitUntil([&] { return dialog.Destroyed(); }, 20000);
    }
    for (const ShownBox& box : boxes.Shown())
        std::fprintf(stderr, "main_window_shot: box \"%s\": %s\n", box.caption.c_str(),
                     box.text.c_str());
    return result;
}
