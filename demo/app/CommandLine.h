#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    // A scene by its name on the timeline (any case) or its number there,
    // counted from 1; resolved once the timeline is built.
    std::string scene;
    bool hud = false;
    // A silent clock in real time instead of the audio device.
    bool noSound = false;

    // Offline rendering: frames as PNG files and the soundtrack as WAV...
    std::string captureDir;
    // ... or both straight into a video file through ffmpeg, with the
    // output options given after --record-args in place of the defaults.
    std::string recordFile;
    std::vector<std::string> recordArgs;
    bool recordArgsGiven = false;
    // ... or, without writing anything but figures, measure every frame's
    // cost and print a table per scene (and JSON into benchmarkOut).
    bool benchmark = false;
    std::string benchmarkOut;
    double fps = 60.0;
    float fromBeat = 0.0f;
    bool fromGiven = false;
    std::optional<float> toBeat;
    // A stretch of the offline frames: frame k of the run from fromBeat at
    // the fps step is the one at beat fromBeat + k / fps × beats per second;
    // the stretch starts at firstFrame and holds frameCount frames at most.
    // Stretches of one grid rendered apart meet frame on frame.
    std::optional<uint64_t> firstFrame;
    std::optional<uint64_t> frameCount;

    bool capturing() const { return !captureDir.empty(); }
    bool recording() const { return !recordFile.empty(); }
    bool benchmarking() const { return benchmark; }
    // Rendering beat by beat rather than in step with the music.
    bool offline() const { return capturing() || recording() || benchmarking(); }
};

// Parses argv; on a bad option returns false with the reason in *error.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string* error);

// The text --help prints.
std::string usageText();

} // namespace orvo
