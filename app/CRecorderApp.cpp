#include "app/CRecorderApp.h"

#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "app/AppMessageBoxes.h"
#include "app/CRecorderDlg.h"
#include "app/ExitSignals.h"
#include "app/SettingsPath.h"
#include "platform/power/LogindPowerControl.h"
#include "platform/prompt/StreamMessageBoxes.h"
#include "platform/shell/DesktopShell.h"
#include "resources/PictureIds.h"
#include "resources/pictures/Pictures.h"
#include "ui/ConvertThreadPort.h"

namespace tw {
namespace {

// The main window while it runs, for an exit() that ends the process underneath it.
CRecorderDlg* gRunningDialog = nullptr;

constexpr std::uint32_t kFinishDeadlineMs = 30000;

void FinishBeforeExit() {
    CRecorderDlg* dialog = gRunningDialog;
    if (dialog == nullptr || dialog->Destroyed()) return;
    gRunningDialog = nullptr;
    std::cerr << "Tapewise: the connection to the display was lost; a recording under way is "
                 "finished, then the program ends.\n"
              << std::flush;
    dialog->FinishWithoutEventLoop(kFinishDeadlineMs);
    // What matters is on disk. The rest of the process's teardown would run Qt's and the
    // libraries' destructors against a display connection that is gone, with the main window
    // still on the stack underneath; the process ends here instead, with status 1.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::_exit(RunOutcome::kExitEngineError);
}

}  // namespace

CRecorderApp::CRecorderApp(int& argc, char** argv, std::vector<std::string> arguments)
    : QApplication(argc, argv), arguments_(std::move(arguments)) {
    // Every window without an icon of its own (About, the message boxes) shows icon 128, and
    // desktops match the windows to the installed launcher by its name.
    setWindowIcon(picture::LoadIcon(picture::kAppIcon));
    setDesktopFileName(QStringLiteral("org.tapewise.Tapewise"));
    if (argc > 0) programPath_ = argv[0];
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
        // Qt's X11 platform ends the process with exit(1) when the display goes away (a
        // desktop session that crashes or logs out): the handler finishes the recording
        // first, as a stop would, before the process's own objects are torn down.
        static const bool finishRegistered = std::atexit(FinishBeforeExit) == 0;
        if (!finishRegistered) std::cerr << "Tapewise: cannot register the exit handler\n";
        gRunningDialog = &dialog;
        if (!dialog.Destroyed()) dialog.RunModeless();
        gRunningDialog = nullptr;
        windowBoxes.SetParentWindow(nullptr);
    }
    return false;
}

}  // namespace tw
