#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace orvo {

// The progress of offline rendering on standard error: on a terminal one
// line redrawn in place with a bar, the percentage, the frames per second
// and the time left; otherwise (a log, a pipe) one line per tenth done.
class RenderProgress {
public:
    // label names the work ("recording orvo.mp4"); total is the number of
    // frames planned (at least 1 is assumed).
    RenderProgress(std::string label, uint64_t total, bool terminal, FILE* out = stderr);

    // Whether standard error is a terminal.
    static bool stderrIsTerminal();

    // After each frame, with the number of frames done.
    void update(uint64_t done);
    // Ends the line on a terminal; says nothing more.
    void finish();

    // "1:05" for 65 seconds, "1:01:05" past an hour, "--:--" when unknown.
    static std::string formatDuration(double seconds);

private:
    std::string label_;
    uint64_t total_;
    bool terminal_;
    FILE* out_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastDrawn_{};
    int tenthsShown_ = 0;
    bool lineOpen_ = false;
};

} // namespace orvo
