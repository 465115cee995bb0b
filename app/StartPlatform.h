#pragma once
// Which Qt platform a run starts on, decided before the QApplication exists (a platform that
// cannot reach its display ends the process inside QApplication's constructor, with nothing
// saved and no useful status).
//
// A display is reachable when the platform Qt would use can connect to it:
// - QT_QPA_PLATFORM set (a list "name[:options];..." that Qt tries in order): some entry
//   works: "xcb" when the X display of DISPLAY answers, "wayland..." when the Wayland socket
//   answers (WAYLAND_DISPLAY, else "wayland-0"; a relative name lies in XDG_RUNTIME_DIR),
//   and any other platform (offscreen, minimal, vnc, eglfs, linuxfb ...) is taken as the
//   user's own choice, which needs neither.
// - QT_QPA_PLATFORM not set: the X display of DISPLAY answers (Qt's own choice then stands),
//   or else the Wayland socket of WAYLAND_DISPLAY answers and Qt's Wayland platform is
//   installed (the run is then told to use "wayland;xcb", since Qt would otherwise try X
//   alone when XDG_SESSION_TYPE does not say wayland, as in services and cron jobs that were
//   handed WAYLAND_DISPLAY).
// Empty variables count as not set.
//
// No display reachable:
// - with an accepted command line that asks for /AR: the run goes on Qt's offscreen platform
//   (QT_QPA_PLATFORM=offscreen), its windows invisible, every message box written to
//   standard error and answered with its default (an unattended run);
// - otherwise: the reason is printed and the program ends with status 2 before any window.
//
// Start-up (main thread, before QApplication) only: PrepareStartPlatform sets
// QT_QPA_PLATFORM in the process's environment.

#include <iosfwd>
#include <optional>
#include <string>

#include "app/DisplayProbe.h"

namespace tw {

struct DisplayEnvironment {
    std::optional<std::string> display;         // DISPLAY
    std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
    std::optional<std::string> qpaPlatform;     // QT_QPA_PLATFORM
    std::optional<std::string> xdgRuntimeDir;   // XDG_RUNTIME_DIR

    // This process's variables.
    static DisplayEnvironment FromProcess();
};

struct StartPlatform {
    enum class Kind {
        Display,    // a display is reachable: start as usual (with `platform` when set)
        Offscreen,  // no display, /AR: an unattended run on the offscreen platform
        NoDisplay,  // no display, no /AR: end with ExitStatus()
    };
    Kind kind = Kind::Display;
    // The value for QT_QPA_PLATFORM; empty: leave the variable as it is.
    std::string platform;
    // Offscreen and NoDisplay: why no display could be reached, in English.
    std::string reason;

    // NoDisplay only: the command line asked for help, which went to standard output.
    bool helpShown = false;

    // 2 for NoDisplay (0 when it only showed the help), else 0.
    int ExitStatus() const;
};

// The decision. `autoRecord`: the command line was accepted and holds /AR.
StartPlatform ChooseStartPlatform(const DisplayEnvironment& environment, bool autoRecord,
                                  DisplayProbe& probe);

// What main() does before constructing the QApplication: parses the command line quietly
// (just for /AR; the main window parses it again and shows the usage window itself), asks
// ChooseStartPlatform with this process's environment, sets QT_QPA_PLATFORM when the
// decision names a platform, and writes to `err`:
//   Offscreen: "Tapewise: no display (<reason>); recording without a window."
//   NoDisplay: the usage text when the command line was refused, then
//              "Tapewise: no display (<reason>). Start Tapewise in a desktop session, or add
//              /AR to record without a window." (for a refused line that names /AR: that
//              the line was not accepted, so nothing was recorded);
//              for a line that asks for help (/?, -h, --help) only the usage, to `out`.
// Returns the decision; for NoDisplay main() returns ExitStatus() at once.
StartPlatform PrepareStartPlatform(int argc, const char* const* argv, std::ostream& err,
                                   DisplayProbe& probe, std::ostream& out);

}  // namespace tw
