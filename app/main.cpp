#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/CRecorderApp.h"
#include "app/QuietQtMessages.h"
#include "app/SocketDisplayProbe.h"
#include "app/StartPlatform.h"

int main(int argc, char** argv) {
    // A reader of standard error that went away (`| head`) or a file-size limit (`ulimit -f`)
    // would otherwise end the process in the middle of a recording, with the header never
    // written: ignored, both become write errors (EPIPE, EFBIG), which the writer reports and
    // the close survives.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    // The line as given: QApplication takes its own options (-style, -platform...) out of
    // argv, and the program's parser must see them to refuse them.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Before the application object: without a reachable display an /AR run records on the
    // offscreen platform, any other run ends here with status 2 and a message.
    tw::SocketDisplayProbe probe;
    const tw::StartPlatform start =
        tw::PrepareStartPlatform(argc, argv, std::cerr, probe, std::cout);
    if (start.kind == tw::StartPlatform::Kind::NoDisplay) return start.ExitStatus();
    const bool unattended = start.kind == tw::StartPlatform::Kind::Offscreen;
    if (unattended) tw::InstallQuietQtMessages();
    tw::CRecorderApp app(argc, argv, arguments);
    app.SetUnattended(unattended);
    app.InitInstance();
    return app.ExitStatus();
}
