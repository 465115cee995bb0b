#pragma once
// DisplayProbe by the servers' sockets: a connection is opened and closed again at once,
// before any protocol is spoken, which is as cheap as a probe can be and all a display
// server notices of it is a client that went away.
//
// X11: "[protocol/][host]:number[.screen]". A local display (no host, host "unix", or the
// protocol "unix"/"local") is tried the way libxcb does on Linux: the abstract socket
// "@<dir>/X<number>" first, then the socket file "<dir>/X<number>", with <dir>
// "/tmp/.X11-unix" unless given. Another host is reached over TCP at port 6000 + number
// (name lookup through getaddrinfo, the connection given at most tcpTimeoutMs). DECnet
// addresses ("host::0") are not supported and count as unreachable.
// Wayland: a connection to the socket file at the given path. Qt's Wayland platform is
// looked for as "platforms/libqwayland-generic.so" in the folders of QT_PLUGIN_PATH and in
// qtPluginDir (by default the plugin folder of the Qt the program was built with); with no
// folder known it is taken to be there.
//
// Any thread; nothing is kept between calls.

#include <optional>
#include <string>

#include "app/DisplayProbe.h"

namespace tw {

class SocketDisplayProbe final : public DisplayProbe {
public:
    explicit SocketDisplayProbe(std::string x11SocketDir = "/tmp/.X11-unix",
                                int tcpTimeoutMs = 2000,
                                std::string qtPluginDir = BuiltQtPluginDir());

    bool ReachX11(const std::string& display, std::string& reason) override;
    bool ReachWayland(const std::string& socketPath, std::string& reason) override;
    bool HasWaylandPlatform(std::string& reason) override;

    // The plugin folder of the Qt this program was built with; empty in a build without Qt.
    static std::string BuiltQtPluginDir();

    struct X11Address {
        bool local = false;  // a Unix-domain socket on this machine
        std::string host;    // TCP only
        int number = 0;      // the display number
    };
    // The parts of a DISPLAY value; empty when it is not a display name this probe knows.
    static std::optional<X11Address> ParseX11Display(const std::string& display);

private:
    const std::string x11SocketDir_;
    const int tcpTimeoutMs_;
    const std::string qtPluginDir_;
};

}  // namespace tw
