/*
 * Decides before Qt starts which platform it can use, and tells the user when there is no display.
 * PrepareStartPlatform parses the command line, takes a snapshot of the environment and passes
 * both to ChooseStartPlatform, which tries the displays through Reachability and collects a reason
 * for each failure. The decision comes back through QT_QPA_PLATFORM and the returned
 * StartPlatform, so the call has to come before the QApplication is made.
 */
#include "app/StartPlatform.h"

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CCommandLineOptions.h"
#include "platform/prompt/StreamMessageBoxes.h"
#include "resources/TextResources.h"

namespace tw {
namespace {

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// Treats a variable that is set but empty like an unset one. The pointer refers into the caller's
// optional and lives no longer than that.
const std::string* NonEmpty(const std::optional<std::string>& value) {
    return value && !value->empty() ? &*value : nullptr;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Asks the probe at most once per kind of display.
class Reachability {
public:
    Reachability(const DisplayEnvironment& environment, DisplayProbe& probe)
        : environment_(environment), probe_(probe) {}

    bool X11(std::string& reason) {
        // An empty optional means not asked yet; a false answer is kept as well, so a list that
        // names xcb twice connects once and reports the same reason twice.
        if (!x11_) {
            if (const std::string* display = NonEmpty(environment_.display)) {
                x11_ = probe_.ReachX11(*display, x11Reason_);
            } else {
                x11_ = false;
                x11Reason_ = "DISPLAY is not set";
            }
        }
        reason = x11Reason_;
        return *x11_;
    }

    // `defaultName`: without WAYLAND_DISPLAY the client library's "wayland-0" is tried (as
    // Qt's Wayland platform does when it was asked for by name).
    bool Wayland(bool defaultName, std::string& reason) {
        const std::string* name = NonEmpty(environment_.waylandDisplay);
        // This answer is not stored in wayland_, so a later call with defaultName true can still
        // try the default socket.
        if (name == nullptr && !defaultName) {
            reason = "WAYLAND_DISPLAY is not set";
            return false;
        }
        if (!wayland_) {
            const std::string socketName = name != nullptr ? *name : "wayland-0";
            // An absolute name is the socket's path itself and needs no XDG_RUNTIME_DIR;
            // "wayland-0" with the runtime directory /run/user/1000 becomes
            // /run/user/1000/wayland-0.
            if (socketName.front() == '/') {
                wayland_ = probe_.ReachWayland(socketName, waylandReason_);
            } else if (const std::string* runtime = NonEmpty(environment_.xdgRuntimeDir)) {
                wayland_ = probe_.ReachWayland(*runtime + "/" + socketName, waylandReason_);
            } else {
                wayland_ = false;
                waylandReason_ =
                    "XDG_RUNTIME_DIR is not set for Wayland display '" + socketName + "'";
            }
        }
        reason = waylandReason_;
        return *wayland_;
    }

private:
    const DisplayEnvironment& environment_;
    DisplayProbe& probe_;
    std::optional<bool> x11_;
    std::optional<bool> wayland_;
    std::string x11Reason_;
    std::string waylandReason_;
};

// Splits a platform list at semicolons, cuts each entry at its first colon and drops empty names:
// "XCB:a=b;;wayland" gives "xcb" and "wayland".
std::vector<std::string> PlatformNames(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // The last entry ends at list.size(), which sets start one past it and ends the loop. An empty
    // list passes once and yields no name.
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string entry = list.substr(start, end - start);
        entry = entry.substr(0, entry.find(':'));  // options follow the name
        if (!entry.empty()) names.push_back(Lower(entry));
        start = end + 1;
    }
    return names;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) text += "; ";
        text += part;
    }
    return text;
}

}  // namespace

DisplayEnvironment DisplayEnvironment::FromProcess() {
    DisplayEnvironment environment;
    environment.display = Variable("DISPLAY");
    environment.waylandDisplay = Variable("WAYLAND_DISPLAY");
    environment.qpaPlatform = Variable("QT_QPA_PLATFORM");
    environment.xdgRuntimeDir = Variable("XDG_RUNTIME_DIR");
    return environment;
}

// Status 2 needs both a missing display and no help shown; an offscreen run gives 0 here.
int StartPlatform::ExitStatus() const { return kind == Kind::NoDisplay && !helpShown ? 2 : 0; }

StartPlatform ChooseStartPlatform(const DisplayEnvironment& environment, bool autoRecord,
                                  DisplayProbe& probe) {
    Reachability reach(environment, probe);
    std::vector<std::string> failures;
    StartPlatform result;

    const std::string* configured = NonEmpty(environment.qpaPlatform);
    const std::vector<std::string> names =
        configured != nullptr ? PlatformNames(*configured) : std::vector<std::string>{};
    // A value without a usable name, such as ";", is handled like an unset variable.
    if (!names.empty()) {
        for (const std::string& name : names) {
            std::string reason;
            if (name == "xcb") {
                // The result is returned with its platform empty, which leaves the user's
                // QT_QPA_PLATFORM untouched.
                if (reach.X11(reason)) return result;
            } else if (name.rfind("wayland", 0) == 0) {
                if (reach.Wayland(true, reason)) return result;
            } else {
                // This ends the search even when earlier names failed: "xcb;offscreen" without an
                // X server is still accepted as configured.
                return result;  // needs no X or Wayland display: the user's own choice
            }
            failures.push_back(name + ": " + reason);
        }
        result.reason = "QT_QPA_PLATFORM is '" + *configured + "'; " + Joined(failures);
    } else {
        std::string reason;
        if (reach.X11(reason)) return result;
        failures.push_back(reason);
        // The plugin is looked for only after a connection succeeded. The second call writes to
        // the same reason, so the failure added below is that of the last check made.
        if (reach.Wayland(false, reason) && probe.HasWaylandPlatform(reason)) {
            // Qt tries the names in this order, so Wayland comes first now that X11 has failed.
            result.platform = "wayland;xcb";
            return result;
        }
        failures.push_back(reason);
        result.reason = Joined(failures);
    }

    // Reached only when no display answered; the reason is already filled in for either outcome.
    if (autoRecord) {
        result.kind = StartPlatform::Kind::Offscreen;
        result.platform = "offscreen";
    } else {
        result.kind = StartPlatform::Kind::NoDisplay;
    }
    return result;
}

StartPlatform PrepareStartPlatform(int argc, const char* const* argv, std::ostream& err,
                                   DisplayProbe& probe, std::ostream& out) {
    // The main window parses the line again and reports a refusal itself; here only the
    // usage text is kept, for the case that no window will ever show it.
    std::ostringstream usage;
    StreamMessageBoxes quiet(usage);
    const CCommandLineOptions options(argc, argv, quiet, nullptr, nullptr);

    StartPlatform decision =
        ChooseStartPlatform(DisplayEnvironment::FromProcess(), options.AutoRecord != 0, probe);
    // The 1 overwrites an existing value, so the offscreen fallback also replaces a configured
    // platform that could not be reached.
    if (!decision.platform.empty()) ::setenv("QT_QPA_PLATFORM", decision.platform.c_str(), 1);

    switch (decision.kind) {
        case StartPlatform::Kind::Display:
            break;
        case StartPlatform::Kind::Offscreen:
            err << "Tapewise: no display (" << decision.reason
                << "); recording without a window.\n";
            break;
        case StartPlatform::Kind::NoDisplay:
            if (options.HelpAsked()) {
                // Asked for on a terminal: the usage alone, where a pager or grep reads it.
                std::string plain = LoadTextResource(kUsageTextId);
                // The text goes to a terminal or pipe, where a carriage return would stay in the
                // line as a stray character.
                std::erase(plain, '\r');
                out << plain << std::flush;
                decision.helpShown = true;
                break;
            }
            err << usage.str() << "Tapewise: no display (" << decision.reason << "). ";
            // NoDisplay is chosen only when options.AutoRecord is 0, so /AR being given here means
            // that it did not take effect.
            if (options.AutoRecordGiven())
                err << "The command line was not accepted (see above), so nothing was "
                       "recorded.\n";
            else
                err << "Start Tapewise in a desktop session, or add /AR to record without a "
                       "window.\n";
            break;
    }
    err.flush();
    return decision;
}

}  // namespace tw
