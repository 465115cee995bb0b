#pragma once
// A PulseAudio server of the test's own: a private runtime folder and HOME under a new
// temporary folder, its socket inside that folder, anonymous access, and the modules the test
// names. Start() waits until the server lists its sources; the destructor ends the server
// (SIGTERM, then SIGKILL) and removes the folder. The test process reaches it through
// PULSE_SERVER, which Start() sets for the life of the object.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScopedEnv.h"

namespace tw::wavein::testing {

class PulseServer {
public:
    PulseServer() = default;
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // `modules` are module lines ("module-sine-source source_name=a frequency=440"). False
    // with *why set when the machine cannot run the server.
    bool Start(const std::vector<std::string>& modules, std::string* why);

    // Runs pactl against the server and returns what it printed; *ok tells whether it succeeded.
    std::string Pactl(const std::vector<std::string>& args, bool* ok = nullptr);
    // Runs `argv` (argv[0] a path) as a client of the server, the same way.
    std::string Run(const std::vector<std::string>& argv, bool* ok = nullptr);

    // The index of the loaded module whose arguments contain `text`; -1 when none.
    int ModuleIndex(const std::string& text);

    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::string address_;
    pid_t pid_ = -1;
    std::unique_ptr<test::ScopedEnv> serverEnv_;
};

}  // namespace tw::wavein::testing
