#pragma once
// The desktop shell: open a file or a link with the program the desktop associates with it,
// and start a program on its own.
//
// Contract for every implementation:
// - User-interface thread only.
// - Open(target): `target` is a link with a scheme ("http://...", "mailto:...", "file:///...")
//   or a file path (absolute, or relative to the working directory). The file is checked
//   first, so that a missing or unreadable file is reported as such; then the desktop is
//   asked to open it. Nothing waits for the opened program.
// - Start(program, arguments): starts `program` (a path, or a name looked up in PATH) with
//   exactly these arguments, detached: no shell reads the program or its arguments, no
//   handle is kept, and the program outlives this process. It succeeds once the program has
//   been executed.
// On failure `errorCode` is one of the shell error numbers below and `reason` is the system's
// text for the failure, in English.

#include <string>
#include <vector>

namespace tw {

// The shell error numbers callers show reasons for.
inline constexpr int kShellOutOfResources = 0;
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellPathNotFound = 3;
inline constexpr int kShellAccessDenied = 5;
inline constexpr int kShellOutOfMemory = 8;
inline constexpr int kShellNoAssociation = 31;

struct ShellResult {
    bool ok = true;
    int errorCode = 0;   // when !ok
    std::string reason;  // when !ok
};

class Shell {
public:
    virtual ~Shell() = default;

    virtual ShellResult Open(const std::string& target) = 0;
    virtual ShellResult Start(const std::string& program,
                              const std::vector<std::string>& arguments) = 0;
};

}  // namespace tw
