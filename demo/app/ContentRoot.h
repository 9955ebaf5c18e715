#pragma once

#include <string>

namespace orvo {

// A content tree is recognised by its soundtrack, so that a source tree's
// content/ (which holds only the shader sources) is passed over.
constexpr const char* kContentMarker = "content/Orvo_final.mp3";

// The directory the demo runs in: the working directory when it holds a
// content tree, otherwise the executable's own directory when that does;
// empty when neither has one.
std::string findContentRoot(const std::string& workingDir, const std::string& executableDir);

// The directory of the running executable.
std::string executableDirectory();

} // namespace orvo
