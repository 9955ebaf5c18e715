#pragma once

#include <string>

namespace orvo {

// The directory the demo runs in: the working directory when it holds
// content/, otherwise the executable's own directory when that does; empty
// when neither has it.
std::string findContentRoot(const std::string& workingDir, const std::string& executableDir);

// The directory of the running executable.
std::string executableDirectory();

} // namespace orvo
