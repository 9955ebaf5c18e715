#pragma once

#include "app/ApplicationTest.h"
#include "support/PngRead.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvo::test {

// What a capture run left: whether the application ran, and its frames.
struct CaptureRun {
    bool ran = false;
    std::vector<Image> frames;
};

// Runs an application in capture mode in a fresh directory that holds the
// shader sources of the working directory's "content/shaders" (the tests
// run beside the built content) and a three-second soundtrack, then reads back
// every frame it wrote and removes the directory. options give the beats,
// rate and size; the capture directory is set here. When keepDir is not
// empty, frame k is also copied there as <keepName>_<k>.png.
CaptureRun captureFrames(const std::function<std::unique_ptr<ApplicationTest>(const CommandLine&)>& make,
                         CommandLine options, const std::string& keepDir = "",
                         const std::string& keepName = "frame");

} // namespace orvo::test
