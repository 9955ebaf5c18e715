/*
 * Reports offline rendering progress from the frame count passed to update. Elapsed time since
 * construction gives the rate and the time left. The terminal flag picks either a redrawn bar, at
 * most ten redraws a second, or one appended line per new tenth; finish ends an open bar line.
 */
#include "viewer/RenderProgress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace orvo {

RenderProgress::RenderProgress(std::string label, uint64_t total, bool terminal, FILE* out)
    : label_(std::move(label)), total_(std::max<uint64_t>(total, 1)), terminal_(terminal), out_(out),
      started_(std::chrono::steady_clock::now())
{
}

bool RenderProgress::stderrIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

std::string RenderProgress::formatDuration(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0)
        return "--:--";
    // Rounded to whole seconds; e.g. 3725.4 gives 3725, printed as 1:02:05.
    long s = std::lround(seconds);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

void RenderProgress::update(uint64_t done)
{
    auto now = std::chrono::steady_clock::now();
    done = std::min(done, total_);
    double elapsed = std::chrono::duration<double>(now - started_).count();
    double fps = elapsed > 0.0 ? static_cast<double>(done) / elapsed : 0.0;
    // -1 while no frame is done, which formatDuration shows as "--:--".
    double left = fps > 0.0 ? static_cast<double>(total_ - done) / fps : -1.0;
    double fraction = static_cast<double>(done) / static_cast<double>(total_);
    int percent = static_cast<int>(std::floor(fraction * 100.0));

    if (terminal_) {
        // Redrawn at most ten times a second, and always at the end.
        if (done < total_ && lastDrawn_ != std::chrono::steady_clock::time_point{} &&
            now - lastDrawn_ < std::chrono::milliseconds(100))
            return;
        lastDrawn_ = now;
        constexpr int kBar = 30;
        char bar[kBar + 1];
        // Example: 45 of 100 frames fills 13 of the 30 cells (0.45·30 = 13.5, truncated).
        int filled = static_cast<int>(fraction * kBar);
        for (int i = 0; i < kBar; ++i)
            bar[i] = i < filled ? '#' : '-';
        bar[kBar] = '\0';
        std::fprintf(out_, "\r%s [%s] %3d%%  %.1f frames/s  %s left ", label_.c_str(), bar, percent, fps,
                     formatDuration(left).c_str());
        lineOpen_ = true;
    } else {
        int tenths = static_cast<int>(std::floor(fraction * 10.0));
        // Only a newly reached tenth prints, so 0% is never printed and 100% is printed once; e.g.
        // 37 of 100 frames gives 3, printed once as 30%.
        if (tenths <= tenthsShown_)
            return;
        tenthsShown_ = tenths;
        std::fprintf(out_, "%s: %d%% (%llu of %llu frames, %.1f frames/s, %s left)\n", label_.c_str(), tenths * 10,
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_), fps,
                     formatDuration(left).c_str());
    }
    std::fflush(out_);
}

void RenderProgress::finish()
{
    if (lineOpen_)
        std::fprintf(out_, "\n");
    lineOpen_ = false;
    std::fflush(out_);
}

} // namespace orvo
