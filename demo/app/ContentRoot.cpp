/*
 * Finds the directory that holds the demo's content tree by checking up to three candidate
 * directories in order. When none qualifies, it explains in words why each one failed.
 * contentTreeProblem is the single test: an empty result means the directory qualifies.
 * findContentRoot and noContentRootMessage both apply it to the same candidate list.
 */
#include "app/ContentRoot.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace orvo {

namespace fs = std::filesystem;

namespace {

// The places looked in, in order, each once.
std::vector<std::string> candidates(const std::string& workingDir, const std::string& executableDir)
{
    std::vector<std::string> dirs;
    // Empty entries are skipped and repeats are kept once; for example, running from the
    // executable's own directory checks it only once and never names it twice in the message.
    for (const std::string& dir : {workingDir, executableDir, installedContentRoot(executableDir)}) {
        if (!dir.empty() && std::find(dirs.begin(), dirs.end(), dir) == dirs.end())
            dirs.push_back(dir);
    }
    return dirs;
}

} // namespace

std::string contentTreeProblem(const std::string& dir)
{
    // tree is the content directory itself, dir/content, the parent of the marker file.
    const fs::path marker = fs::path(dir) / kContentMarker;
    const fs::path tree = marker.parent_path();
    const std::string name = tree.string();
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing and is reported
    // as a broken link rather than as missing. A plain missing path is not an error here and falls
    // through to the exists check.
    const fs::file_status link = fs::symlink_status(tree, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        return name + " cannot be reached (" + ec.message() + ")";
    if (!fs::exists(link))
        return name + " does not exist";
    // status follows the link; for a dangling link it reports not-found, which is the case tested
    // next.
    const fs::file_status status = fs::status(tree, ec);
    if (fs::is_symlink(link) && !fs::exists(status)) {
        std::error_code readError;
        const fs::path target = fs::read_symlink(tree, readError);
        return name + " is a link to " + (readError ? std::string("a path") : target.string()) +
               ", which does not exist";
    }
    if (!fs::is_directory(status))
        return name + " is not a directory";
    const fs::file_status markerStatus = fs::status(marker, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        return name + " cannot be read (" + ec.message() + ")";
    if (fs::is_regular_file(markerStatus))
        return std::string();
    if (fs::exists(markerStatus))
        return marker.string() + " is not a file";
    // The tree is called empty only when listing it succeeded; if listing fails, the message falls
    // back to the missing marker.
    if (fs::is_empty(tree, ec) && !ec)
        return name + " is empty";
    return marker.string() + " does not exist";
}

std::string noContentRootMessage(const std::string& workingDir, const std::string& executableDir)
{
    std::string line = "no content directory: ";
    bool first = true;
    for (const std::string& dir : candidates(workingDir, executableDir)) {
        line += (first ? "" : "; ") + contentTreeProblem(dir);
        first = false;
    }
    return line;
}

std::string findContentRoot(const std::string& workingDir, const std::string& executableDir)
{
    for (const std::string& dir : candidates(workingDir, executableDir)) {
        if (contentTreeProblem(dir).empty())
            return dir;
    }
    return std::string();
}

std::string installedContentRoot(const std::string& executableDir)
{
    if (executableDir.empty())
        return std::string();
    // For example, /usr/local/bin gives /usr/local/share/orvo; lexically_normal tidies the path
    // without touching the disk.
    return (fs::path(executableDir).parent_path() / "share" / "orvo").lexically_normal().string();
}

std::string executableDirectory()
{
    std::error_code ec;
    // /proc/self/exe is a Linux link to the running binary. Any read failure yields an empty
    // string, which candidates and installedContentRoot treat as no directory.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

} // namespace orvo
