// window_shots OUT_DIR: pictures of the program's other windows as a user meets them: the
// four option pages, About, Help, the usage window, "Sound Selection", the audio source
// window and the shutdown countdown, each as OUT_DIR/<name>.png (main_window_shot takes the
// main window). Settings and named formats live in a temporary folder; the input devices are
// two named ones, the countdown's power control does nothing. Runs on any Qt platform, the
// offscreen one included; QT_SCALE_FACTOR=2 gives the pictures at twice the pixels.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CAboutDialog.h"
#include "app/CHelpDialog.h"
#include "app/CLongMessageDlg.h"
#include "app/COptionsPropertySheet.h"
#include "app/CSettings.h"
#include "app/CShutdownDlg.h"
#include "platform/codec/qt/SoundSelectionDialog.h"
#include "platform/power/FakePowerControl.h"
#include "platform/prompt/ScriptedMessageBoxes.h"
#include "platform/shell/FakeShell.h"
#include "platform/wavein/WaveIn.h"
#include "resources/PictureIds.h"
#include "resources/TextResources.h"
#include "resources/pictures/Pictures.h"
#include "ui/CAudioSourceDlg.h"

using namespace tw;

namespace {

bool Save(QWidget& window, const QString& folder, const char* name) {
    window.show();
    QCoreApplication::processEvents();
    const QString path = folder + QLatin1Char('/') + QLatin1String(name) + ".png";
    if (window.grab().save(path)) return true;
    std::fprintf(stderr, "window_shots: could not write %s\n", path.toLocal8Bit().constData());
    return false;
}

// Input devices with names as a sound server gives them; none of them opens.
class ListedDevices final : public wavein::WaveInService {
public:
    std::uint32_t DeviceCount() override { return static_cast<std::uint32_t>(kNames.size()); }
    wavein::MMRESULT ProductName(std::uint32_t deviceId, std::string* name) override {
        if (deviceId >= kNames.size()) return wavein::MMSYSERR_BADDEVICEID;
        *name = kNames[deviceId];
        return wavein::MMSYSERR_NOERROR;
    }
    wavein::MMRESULT Open(std::unique_ptr<wavein::WaveInDevice>*, std::uint32_t,
                          const wavein::WaveInFormat&, sync::Event*) override {
        return wavein::MMSYSERR_ALLOCATED;
    }

private:
    const std::vector<std::string> kNames = {"Built-in Audio Analog Stereo",
                                             "Monitor of Built-in Audio Analog Stereo",
                                             "USB Headset Mono"};
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_shots OUT_DIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    // As the program sets it: About shows icon 128.
    QApplication::setWindowIcon(picture::LoadIcon(picture::kAppIcon));
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir().mkpath(out)) {
        std::fprintf(stderr, "window_shots: no folder to work in\n");
        return 1;
    }
    setenv("XDG_CONFIG_HOME", (dir.path() + "/config").toLocal8Bit().constData(), 1);
    bool ok = true;
    ScriptedMessageBoxes boxes;
    FakeShell shell;
    CSettings settings((dir.path() + "/Tapewise.ini").toStdString());
    settings.LoadAll();
    {
        COptionsPropertySheet sheet(&settings, boxes, [] {
            return std::vector<InputDevice>{
                {"Built-in Audio Analog Stereo", "alsa_input.stereo"},
                {"Monitor of Built-in Audio Analog Stereo", "alsa_output.stereo.monitor"}};
        });
        const char* names[] = {"options-user-interface", "options-file", "options-misc",
                               "options-advanced"};
        for (int page = 0; page < COptionsPropertySheet::kPageCount; ++page) {
            sheet.SetActivePage(page);
            ok = Save(sheet, out, names[page]) && ok;
        }
    }
    {
        CAboutDialog about(shell, boxes);
        ok = Save(about, out, "about") && ok;
    }
    {
        CHelpDialog help;
        ok = Save(help, out, "help") && ok;
    }
    {
        CLongMessageDlg usage;
        usage.SetContent("Tapewise - 1 incorrect parameter found.", LoadTextResource(kUsageTextId),
                         MsgIcon::Warning);
        ok = Save(usage, out, "usage") && ok;
    }
    {
        codec::FormatChooseRequest request;
        request.name = "CD quality";
        request.namedFormatsPath = (dir.path() + "/formats.ini").toStdString();
        codec::SoundSelectionDialog chooser(request);
        ok = Save(chooser, out, "sound-selection") && ok;
    }
    {
        ListedDevices devices;
        CAudioSourceDlg source(devices);
        source.selection = 1;
        source.OnInitDialog();
        ok = Save(source, out, "audio-source") && ok;
    }
    {
        FakePowerControl power;
        CShutdownDlg countdown(3, power, boxes);  // shut down
        ok = Save(countdown, out, "countdown") && ok;
    }
    return ok ? 0 : 1;
}
