/*
 * Builds a throwaway working directory for each call, runs the application there in capture mode,
 * reads back the PNG frames it wrote in index order, then deletes the directory. The process id
 * and a static run counter keep the directory name of each call distinct.
 */
#include "support/CaptureRun.h"

#include "app/FrameCapture.h"
#include "support/Mp3Fixture.h"

#include <filesystem>
#include <unistd.h>

namespace orvo::test {

namespace fs = std::filesystem;

CaptureRun captureFrames(const std::function<std::unique_ptr<ApplicationTest>(const CommandLine&)>& make,
                         CommandLine options, const std::string& keepDir, const std::string& keepName)
{
    // Each call increments runs, so two calls in one process never share a directory.
    static int runs = 0;
    CaptureRun result;
    const fs::path dir =
        fs::temp_directory_path() / ("orvo_capture_" + std::to_string(getpid()) + "_" + std::to_string(runs++));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "content");
    // The symlink gives the run the working directory's shaders under the relative path
    // "content/shaders" without copying them.
    fs::create_directory_symlink(fs::absolute("content/shaders"), dir / "content" / "shaders");
    if (!writeMp3((dir / "content" / "Orvo_final.mp3").string(), clickTrack(44100 * 3, {0})))
        return result;

    const fs::path previous = fs::current_path();
    // The application resolves content paths against the current directory; the previous directory
    // is restored once it has run.
    fs::current_path(dir);
    options.captureDir = (dir / "frames").string();
    {
        std::unique_ptr<ApplicationTest> app = make(options);
        result.ran = app->run();
    }
    fs::current_path(previous);

    if (!keepDir.empty())
        fs::create_directories(keepDir);
    // Frames are read from index 0 until the first one that is missing or unreadable, so a gap
    // ends the sequence.
    for (uint64_t k = 0;; ++k) {
        const std::string frame = FrameCapture::framePath((dir / "frames").string(), k);
        Image image;
        if (!readPng(frame, image))
            break;
        result.frames.push_back(std::move(image));
        if (!keepDir.empty())
            fs::copy_file(frame, fs::path(keepDir) / (keepName + "_" + std::to_string(k) + ".png"),
                          fs::copy_options::overwrite_existing, ec);
    }
    fs::remove_all(dir, ec);
    return result;
}

} // namespace orvo::test
