// The start-up of an unattended run as the program does it, for UnattendedStartTest: the
// platform choice before the application exists, then the QApplication on that platform.
// Prints the platform Qt runs on to standard output; in an offscreen run one question goes
// through the stream message boxes, as the main window's would.
#include <QApplication>
#include <iostream>

#include "app/SocketDisplayProbe.h"
#include "app/StartPlatform.h"
#include "platform/prompt/StreamMessageBoxes.h"

int main(int argc, char** argv) {
    tw::SocketDisplayProbe probe;
    const tw::StartPlatform start =
        tw::PrepareStartPlatform(argc, argv, std::cerr, probe, std::cout);
    if (start.kind == tw::StartPlatform::Kind::NoDisplay) return start.ExitStatus();
    QApplication app(argc, argv);
    std::cout << QApplication::platformName().toStdString() << std::endl;
    if (start.kind == tw::StartPlatform::Kind::Offscreen) {
        tw::StreamMessageBoxes boxes(std::cerr);
        const tw::MsgAnswer answer =
            boxes.Ask("Tapewise", "Overwrite?", tw::MsgIcon::Question, tw::MsgButtons::YesNo);
        return answer == tw::MsgAnswer::Yes ? 0 : 3;
    }
    return 0;
}
