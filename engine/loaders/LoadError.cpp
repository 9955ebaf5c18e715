/*
 * Keeps a failure as "source: what" and prints it to standard error with the "orvo: " prefix.
 */
#include "loaders/LoadError.h"

#include <cstdio>

namespace corvane {

bool LoadError::report(const std::string& source, const std::string& what)
{
    message_ = source + ": " + what;
    std::fprintf(stderr, "orvo: %s\n", message_.c_str());
    return false;
}

} // namespace corvane
