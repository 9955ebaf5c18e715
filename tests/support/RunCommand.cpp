/*
 * Runs a shell line through popen with standard error folded into the same pipe, reads it to the
 * end, and reports the exit status.
 */
#include "support/RunCommand.h"

#include <cstdio>
#include <sys/wait.h>

namespace orvo::test {

CommandResult runCommand(const std::string& command)
{
    CommandResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        r.output.append(buffer, n);
    int status = pclose(p);
    // A command ended by a signal gets -1, the same as one popen could not start.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace orvo::test
