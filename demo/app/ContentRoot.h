#pragma once

#include <string>

namespace orvo {

// A content tree is recognised by its soundtrack, so that a source tree's
// content/ (which holds only the shader sources) is passed over.
constexpr const char* kContentMarker = "content/Orvo_final.mp3";

// The directory the demo runs in: the working directory when it holds a
// content tree, otherwise the executable's own directory when that does
// (a build tree), otherwise the installed share directory beside the
// executable's bin directory; empty when none has one.
std::string findContentRoot(const std::string& workingDir, const std::string& executableDir);

// Why the directory holds no content tree, as a few words naming the path
// (its content/ does not exist, is a link to nothing, is not a directory,
// cannot be searched, is empty, lacks the soundtrack that marks a tree);
// empty when it holds one.
std::string contentTreeProblem(const std::string& dir);

// The one line orvo prints when findContentRoot finds nothing: the problem
// of each place it looked in, each place once.
std::string noContentRootMessage(const std::string& workingDir, const std::string& executableDir);

// Where an installed orvo keeps its content: PREFIX/share/orvo for an
// executable in PREFIX/bin.
std::string installedContentRoot(const std::string& executableDir);

// The directory of the running executable.
std::string executableDirectory();

} // namespace orvo
