#pragma once

#include <optional>
#include <string>

namespace orvo {

// What the user asked for on the command line. With no options orvo runs
// as the demo always does.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool noSetup = false;
    bool fullscreen = false;
    bool verticalSync = false;
    // Count GL errors through KHR_debug, print the first few with their
    // pass, and end with a failure when there were any.
    bool glDebug = false;
    std::optional<int> width, height;
    std::optional<float> startBeat;

    // Offline rendering: frames as PNG files and the soundtrack as WAV.
    std::string captureDir;
    double fps = 60.0;
    float fromBeat = 0.0f;
    std::optional<float> toBeat;

    bool capturing() const { return !captureDir.empty(); }
};

// Parses argv; on a bad option returns false with the reason in *error.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string* error);

// The text --help prints.
std::string usageText();

} // namespace orvo
