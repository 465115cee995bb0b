#pragma once
// The application object: sets the run-time locale, runs the main window modally for the
// whole life of the program and ends when it closes. There is no loop of its own: the main
// window's modal run is the program.
//
// Main thread only (it stays the user-interface thread for the whole run).

#include <QApplication>
#include <string>
#include <vector>

#include "app/RunOutcome.h"

namespace tw {

class CRecorderApp : public QApplication {
    Q_OBJECT
public:
    // `arguments`: the command line after the program path as the process received it,
    // before QApplication took Qt's own options out of argv.
    CRecorderApp(int& argc, char** argv, std::vector<std::string> arguments);

    // Locale, the main window (settings loaded, command line parsed, usage window on a faulty
    // line), its modal run, and its destruction, which writes the settings. Always false:
    // the program then ends.
    bool InitInstance();

    // An unattended run without a display (offscreen, /AR): every message goes to standard
    // error and is answered with its default button. Before InitInstance.
    void SetUnattended(bool unattended) { unattended_ = unattended; }
    // 0, or 1 when an engine error ended a recording or /AR could not start its recording.
    int ExitStatus() const { return outcome_.ExitStatus(); }

private:
    bool unattended_ = false;
    RunOutcome outcome_;
    std::string programPath_;
    std::vector<std::string> arguments_;
};

}  // namespace tw
