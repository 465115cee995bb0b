/*
 * Expands variables in the path only; the parameters are split as written.
 */
#include "platform/shell/ProgramStart.h"

#include "platform/shell/ArgumentSplitting.h"
#include "platform/shell/EnvironmentExpansion.h"

namespace tw {

ShellResult StartProgram(Shell& shell, const std::string& path, const std::string& parameters,
                         std::string* expandedPath) {
    const std::string program = ExpandEnvironmentVariables(path);
    // Filled before the start, so the caller has it on failure too.
    if (expandedPath) *expandedPath = program;
    return shell.Start(program, SplitArguments(parameters));
}

}  // namespace tw
