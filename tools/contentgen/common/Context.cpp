/*
 * Writes generator output under one output directory and reports progress on the console. prepare
 * joins a relative path onto the directory and creates its parents. writeFile calls prepare,
 * writes and closes the file, prints any failure to standard error, and on success calls announce
 * to print the written size. Progress keeps the last whole percent it printed and redraws its line
 * with a carriage return only when that number changes.
 */
#include "common/Context.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace contentgen {

namespace fs = std::filesystem;

std::string Context::prepare(const std::string& relative) const
{
    fs::path p = fs::path(outDir_) / relative;
    std::error_code ec;
    // Failures are ignored here through the error code; a missing directory shows up later as the
    // fopen failure in writeFile.
    fs::create_directories(p.parent_path(), ec);
    return p.string();
}

bool Context::writeFile(const std::string& relative, const void* data, size_t size) const
{
    std::string path = prepare(relative);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "contentgen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose runs even after a short fwrite, and its result still counts, because closing flushes
    // buffered bytes and can fail too.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        std::fprintf(stderr, "contentgen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    announce(relative);
    return true;
}

void Context::announce(const std::string& relative) const
{
    std::error_code ec;
    // If the size cannot be read, only the name is printed; 1 MiB and up is shown in MB, anything
    // smaller in kB.
    auto size = fs::file_size(fs::path(outDir_) / relative, ec);
    if (ec)
        std::printf("wrote %s\n", relative.c_str());
    else if (size >= 1024 * 1024)
        std::printf("wrote %s (%.1f MB)\n", relative.c_str(), size / (1024.0 * 1024.0));
    else
        std::printf("wrote %s (%.1f kB)\n", relative.c_str(), size / 1024.0);
    std::fflush(stdout);
}

Progress::Progress(std::string label) : label_(std::move(label)) {}

void Progress::update(double fraction)
{
    // The cast truncates, so 0.999 prints as 99 and only exactly 1.0 reaches 100; values outside
    // [0, 1] are clamped.
    int percent = static_cast<int>(fraction * 100.0);
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    // Skipping an unchanged percent keeps frequent updates from flooding standard error.
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    std::fprintf(stderr, "\r%s %3d%%", label_.c_str(), percent);
    std::fflush(stderr);
}

void Progress::done()
{
    // Forces the 100% line; if 100 was already shown, update prints nothing and only the newline
    // follows.
    update(1.0);
    std::fprintf(stderr, "\n");
}

} // namespace contentgen
