/*
 * Answers whether a display server can be reached by connecting to its socket and dropping the
 * connection. ReachX11 splits the DISPLAY value with ParseX11Display and then goes to ConnectUnix
 * or ConnectTcp, while ReachWayland uses ConnectUnix directly. Both helpers return 0 for success
 * and an error number otherwise, which the callers turn into the reason text. HasWaylandPlatform
 * opens no connection and only looks for a plugin file.
 */
#include "app/SocketDisplayProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace tw {
namespace {

// One socket, closed when it goes out of scope.
class Socket {
public:
    // Takes ownership of the descriptor; a negative one from a failed socket call is allowed and
    // is never closed.
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

std::string ErrorText(int error) { return std::strerror(error); }

// 0 when a server accepted (or queued) a connection at this Unix-domain address; otherwise
// the errno of the failure. `abstractName`: the name lives in the abstract namespace.
int ConnectUnix(const std::string& name, bool abstractName) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte, already there from the zeroed address, and has no
    // terminator; a path name starts at once and needs one. Either way one byte is added to the
    // name's size.
    const std::size_t offset = abstractName ? 1 : 0;
    if (name.size() + offset + (abstractName ? 0 : 1) > sizeof address.sun_path)
        return ENAMETOOLONG;
    std::memcpy(address.sun_path + offset, name.data(), name.size());
    // The length must be exact, since every byte it covers belongs to an abstract name.
    // "/tmp/.X11-unix/X0" has 17 characters, so the length is the offset of sun_path plus 18 in
    // both forms.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                    name.size() + (abstractName ? 0 : 1));
    Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Fd() < 0) return errno;
    if (::connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), length) == 0) return 0;
    // A full backlog still means a server is there.
    return errno == EAGAIN ? 0 : errno;
}

// 0 when some address of host:port accepted a TCP connection within timeoutMs; otherwise
// the errno of the last failure, or -1 with `reason` set for a failed name lookup.
int ConnectTcp(const std::string& host, int port, int timeoutMs, std::string& lookupError) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The service is always a decimal port, so no service name needs looking up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        lookupError = ::gai_strerror(rc);
        return -1;
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
    int error = ECONNREFUSED;
    // Addresses are tried in the resolver's order and each gets the full timeout, so three silent
    // ones at 2000 ms take about six seconds. Only the last failure is reported.
    for (const addrinfo* a = list.get(); a != nullptr; a = a->ai_next) {
        Socket socket(
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (socket.Fd() < 0) {
            error = errno;
            continue;
        }
        if (::connect(socket.Fd(), a->ai_addr, a->ai_addrlen) == 0) return 0;
        // On a non-blocking socket EINPROGRESS means the attempt is under way; any other error is
        // final for this address.
        if (errno != EINPROGRESS) {
            error = errno;
            continue;
        }
        pollfd p{socket.Fd(), POLLOUT, 0};
        int ready;
        do {
            // A signal restarts the wait with the whole timeout.
            ready = ::poll(&p, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            error = ETIMEDOUT;
            continue;
        }
        // Becoming writable only says that the attempt has ended; SO_ERROR tells whether it
        // succeeded.
        int soError = 0;
        socklen_t size = sizeof soError;
        if (ready < 0 || ::getsockopt(socket.Fd(), SOL_SOCKET, SO_ERROR, &soError, &size) != 0) {
            error = errno;
            continue;
        }
        if (soError == 0) return 0;
        error = soError;
    }
    return error;
}

}  // namespace

SocketDisplayProbe::SocketDisplayProbe(std::string x11SocketDir, int tcpTimeoutMs,
                                       std::string qtPluginDir)
    : x11SocketDir_(std::move(x11SocketDir)),
      tcpTimeoutMs_(tcpTimeoutMs),
      qtPluginDir_(std::move(qtPluginDir)) {}

std::string SocketDisplayProbe::BuiltQtPluginDir() {
#ifdef TAPEWISE_QT_PLUGIN_DIR
    return TAPEWISE_QT_PLUGIN_DIR;
#else
    return {};
#endif
}

std::optional<SocketDisplayProbe::X11Address> SocketDisplayProbe::ParseX11Display(
    const std::string& display) {
    std::string rest = display;
    std::string protocol;
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    // A slash counts as the protocol separator only before the last colon. "tcp/host:0" gives the
    // protocol "tcp", while "/tmp/x:0" gives an empty one and is refused.
    if (const std::size_t slash = rest.find('/'); slash != std::string::npos && slash < colon) {
        protocol = rest.substr(0, slash);
        if (protocol != "unix" && protocol != "local" && protocol != "tcp" && protocol != "inet" &&
            protocol != "inet6")
            return std::nullopt;
        rest = rest.substr(slash + 1);
    }
    const std::size_t last = rest.rfind(':');
    std::string host = rest.substr(0, last);
    const std::string numberAndScreen = rest.substr(last + 1);
    // The display number, then an optional ".screen".
    const std::size_t dot = numberAndScreen.find('.');
    const std::string number = numberAndScreen.substr(0, dot);
    // At most five digits keeps std::stoi below within the range of int.
    if (number.empty() || number.size() > 5) return std::nullopt;
    for (char c : number)
        if (c < '0' || c > '9') return std::nullopt;
    if (dot != std::string::npos) {
        const std::string screen = numberAndScreen.substr(dot + 1);
        if (screen.empty()) return std::nullopt;
        for (char c : screen)
            if (c < '0' || c > '9') return std::nullopt;
    }
    // "host::0" is split at its last colon and leaves "host:", whereas "[::1]:0" leaves "[::1]"
    // and passes; its brackets come off next, as getaddrinfo takes the bare address.
    if (!host.empty() && host.back() == ':') return std::nullopt;  // DECnet
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);

    X11Address address;
    address.number = std::stoi(number);
    const bool tcpAsked = protocol == "tcp" || protocol == "inet" || protocol == "inet6";
    // "tcp/:1" asks for TCP without a host and becomes localhost with number 1, which ReachX11
    // tries at port 6001.
    if (tcpAsked && host.empty()) host = "localhost";
    address.local =
        !tcpAsked && (host.empty() || host == "unix" || protocol == "unix" || protocol == "local");
    if (!address.local) address.host = host;
    return address;
}

bool SocketDisplayProbe::ReachX11(const std::string& display, std::string& reason) {
    const auto address = ParseX11Display(display);
    if (!address) {
        reason = "DISPLAY '" + display + "' is not an X display name";
        return false;
    }
    int error = 0;
    std::string lookupError;
    if (address->local) {
        const std::string name = x11SocketDir_ + "/X" + std::to_string(address->number);
        error = ConnectUnix(name, true);
        // The second attempt overwrites the first error, so the reason given is that of the socket
        // file.
        if (error != 0) error = ConnectUnix(name, false);
    } else {
        error = ConnectTcp(address->host, 6000 + address->number, tcpTimeoutMs_, lookupError);
    }
    // Only ConnectTcp returns a negative value, and then lookupError holds the text.
    if (error == 0) return true;
    reason = "cannot connect to X display '" + display + "' (" +
             (error < 0 ? lookupError : ErrorText(error)) + ")";
    return false;
}

bool SocketDisplayProbe::HasWaylandPlatform(std::string& reason) {
    std::vector<std::string> folders;
    if (const char* path = std::getenv("QT_PLUGIN_PATH")) {
        const std::string list = path;
        std::size_t start = 0;
        // Splits at colons and skips empty entries: "/a::/b" gives "/a" and "/b". The last piece
        // sets start to size + 1, which ends the loop.
        while (start <= list.size()) {
            std::size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    if (!qtPluginDir_.empty()) folders.push_back(qtPluginDir_);
    if (folders.empty()) return true;  // nowhere to look: Qt will tell
    for (const std::string& folder : folders)
        if (::access((folder + "/platforms/libqwayland-generic.so").c_str(), F_OK) == 0)
            return true;
    reason = "Qt's Wayland platform is not installed (Debian package qt6-wayland)";
    return false;
}

bool SocketDisplayProbe::ReachWayland(const std::string& socketPath, std::string& reason) {
    const int error = ConnectUnix(socketPath, false);
    if (error == 0) return true;
    reason = "cannot connect to Wayland display '" + socketPath + "' (" + ErrorText(error) + ")";
    return false;
}

}  // namespace tw
