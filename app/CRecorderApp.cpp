#include "app/CRecorderApp.h"

#include <clocale>
#include <iostream>

#include "app/AppMessageBoxes.h"
#include "app/ExitSignals.h"
#include "app/SettingsPath.h"
#include "platform/power/LogindPowerControl.h"
#include "platform/prompt/StreamMessageBoxes.h"
#include "platform/shell/DesktopShell.h"
#include "resources/PictureIds.h"
#include "resources/pictures/Pictures.h"
#include "ui/CRecorderDlg.h"
#include "ui/ConvertThreadPort.h"

namespace tw {

CRecorderApp::CRecorderApp(int& argc, char** argv) : QApplication(argc, argv) {
    // Every window without an icon of its own (About, the message boxes) shows icon 128, and
    // desktops match the windows to the installed launcher by its name.
    setWindowIcon(picture::LoadIcon(picture::kAppIcon));
    setDesktopFileName(QStringLiteral("org.tapewise.Tapewise"));
    if (argc > 0) programPath_ = argv[0];
    for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
}

bool CRecorderApp::InitInstance() {
    std::setlocale(LC_ALL, "");
    // The boxes outlive the window: the workers may show their reports until it ended them.
    AppMessageBoxes windowBoxes;
    StreamMessageBoxes streamBoxes(std::cerr);
    MessageBoxes& boxes = unattended_ ? static_cast<MessageBoxes&>(streamBoxes) : windowBoxes;
    DesktopShell shell;
    LogindPowerControl power(LogindPowerControl::SystemBus());
    RecorderDlgEnvironment env;
    env.settingsPath = SettingsFilePath(programPath_);
    env.arguments = arguments_;
    env.boxes = &boxes;
    env.shell = &shell;
    env.power = &power;
    env.outcome = &outcome_;
    env.endAfterFailure = unattended_;
    env.makeConverter = [](CBufferRing* ring) { return MakeConvertThreadPort(ring); };
    {
        CRecorderDlg dialog(std::move(env));
        if (!unattended_) windowBoxes.SetParentWindow(&dialog);
        // SIGTERM, SIGINT and SIGHUP are Exit attempts: the recording is finished and the
        // file closed; a third one ends at once. Made after the window, so that a signal
        // during the start-up still ends the program the default way (nothing records yet).
        ExitSignals exitSignals;
        QObject::connect(&exitSignals, &ExitSignals::Received, &dialog,
                         [&dialog](int) { dialog.reject(); });
        if (!exitSignals.Installed()) std::cerr << "Tapewise: " << exitSignals.Error() << '\n';
        if (!dialog.Destroyed()) dialog.RunModeless();
        windowBoxes.SetParentWindow(nullptr);
    }
    return false;
}

}  // namespace tw
