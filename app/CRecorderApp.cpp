#include "app/CRecorderApp.h"

#include <clocale>

#include "app/AppMessageBoxes.h"
#include "app/SettingsPath.h"
#include "platform/power/LogindPowerControl.h"
#include "platform/shell/DesktopShell.h"
#include "ui/CRecorderDlg.h"
#include "ui/ConvertThreadPort.h"

namespace tw {

CRecorderApp::CRecorderApp(int& argc, char** argv) : QApplication(argc, argv) {
    if (argc > 0) programPath_ = argv[0];
    for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
}

bool CRecorderApp::InitInstance() {
    std::setlocale(LC_ALL, "");
    // Outlives the window: the workers may show their reports until the window has ended them.
    AppMessageBoxes boxes;
    DesktopShell shell;
    LogindPowerControl power(LogindPowerControl::SystemBus());
    RecorderDlgEnvironment env;
    env.settingsPath = SettingsFilePath(programPath_);
    env.arguments = arguments_;
    env.boxes = &boxes;
    env.shell = &shell;
    env.power = &power;
    env.makeConverter = [](CBufferRing* ring) { return MakeConvertThreadPort(ring); };
    {
        CRecorderDlg dialog(std::move(env));
        boxes.SetParentWindow(&dialog);
        if (!dialog.Destroyed()) dialog.exec();
        boxes.SetParentWindow(nullptr);
    }
    return false;
}

}  // namespace tw
