/*
 * Records each request before taking the next scripted result, so requests that are answered with
 * a failure appear in the record too.
 */
#include "platform/shell/FakeShell.h"

namespace tw {

ShellResult FakeShell::Next() {
    // A default ShellResult means success.
    if (results_.empty()) return {};
    ShellResult r = std::move(results_.front());
    results_.pop_front();
    return r;
}

ShellResult FakeShell::Open(const std::string& target) {
    requests_.push_back({true, target, {}});
    return Next();
}

ShellResult FakeShell::Start(const std::string& program,
                             const std::vector<std::string>& arguments) {
    requests_.push_back({false, program, arguments});
    return Next();
}

}  // namespace tw
