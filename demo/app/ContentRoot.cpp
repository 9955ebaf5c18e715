#include "app/ContentRoot.h"

#include <filesystem>

namespace orvo {

namespace fs = std::filesystem;

std::string findContentRoot(const std::string& workingDir, const std::string& executableDir)
{
    for (const std::string& dir : {workingDir, executableDir, installedContentRoot(executableDir)}) {
        std::error_code ec;
        if (!dir.empty() && fs::is_regular_file(fs::path(dir) / kContentMarker, ec))
            return dir;
    }
    return std::string();
}

std::string installedContentRoot(const std::string& executableDir)
{
    if (executableDir.empty())
        return std::string();
    return (fs::path(executableDir).parent_path() / "share" / "orvo").lexically_normal().string();
}

std::string executableDirectory()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

} // namespace orvo
