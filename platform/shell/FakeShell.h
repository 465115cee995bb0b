#pragma once
// Shell for tests: records every request and answers from a script (in order); with the script
// used up every request succeeds. Opens and starts nothing. One thread at a time.

#include <deque>
#include <string>
#include <vector>

#include "platform/shell/Shell.h"

namespace tw {

class FakeShell final : public Shell {
public:
    struct Request {
        bool open = true;    // false: Start
        std::string target;  // Open: the target; Start: the program
        std::vector<std::string> arguments;
    };

    void QueueResult(ShellResult result) { results_.push_back(std::move(result)); }

    ShellResult Open(const std::string& target) override;
    ShellResult Start(const std::string& program,
                      const std::vector<std::string>& arguments) override;

    const std::vector<Request>& Requests() const { return requests_; }

private:
    ShellResult Next();

    std::deque<ShellResult> results_;
    std::vector<Request> requests_;
};

}  // namespace tw
