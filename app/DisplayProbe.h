#pragma once
// Whether a display server can be reached, asked without Qt: the start-up asks before the
// QApplication exists, because a Qt platform that cannot connect ends the process at once.
//
// Implementations: SocketDisplayProbe (the program's: opens and closes a connection to the
// server's socket); tests give their own answers.
//
// Any thread; each call blocks for a bounded time.

#include <string>

namespace tw {

class DisplayProbe {
public:
    virtual ~DisplayProbe() = default;

    // An X server for `display` (a DISPLAY value such as ":0", "unix:1.0" or
    // "localhost:10.0"). true when a connection could be opened; otherwise false and
    // `reason` says what failed, in English ("cannot connect to X display ':0' (Connection
    // refused)").
    virtual bool ReachX11(const std::string& display, std::string& reason) = 0;

    // A Wayland compositor listening at `socketPath` (an absolute path). The same results.
    virtual bool ReachWayland(const std::string& socketPath, std::string& reason) = 0;

    // Whether Qt's Wayland platform is installed (it is a package of its own); false with
    // `reason` set when it is not.
    virtual bool HasWaylandPlatform(std::string& reason) = 0;
};

}  // namespace tw
