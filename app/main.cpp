#include <iostream>

#include "app/CRecorderApp.h"
#include "app/SocketDisplayProbe.h"
#include "app/StartPlatform.h"

int main(int argc, char** argv) {
    // Before the application object: without a reachable display an /AR run records on the
    // offscreen platform, any other run ends here with status 2 and a message.
    tw::SocketDisplayProbe probe;
    const tw::StartPlatform start = tw::PrepareStartPlatform(argc, argv, std::cerr, probe);
    if (start.kind == tw::StartPlatform::Kind::NoDisplay) return start.ExitStatus();
    tw::CRecorderApp app(argc, argv);
    app.SetUnattended(start.kind == tw::StartPlatform::Kind::Offscreen);
    app.InitInstance();
    return app.ExitStatus();
}
