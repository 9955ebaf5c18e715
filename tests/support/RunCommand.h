#pragma once

#include <string>

namespace orvo::test {

struct CommandResult {
    int exitCode = -1; // -1 when the command could not run or was killed
    std::string output; // standard output and standard error together
};

// Runs a shell command line and waits for it, collecting what it prints.
CommandResult runCommand(const std::string& command);

} // namespace orvo::test
