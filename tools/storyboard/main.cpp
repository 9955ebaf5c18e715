// storyboard: captures orvo at beats FROM, FROM+STEP, ... TO and tiles the
// frames on one labelled sheet. scripts/storyboard runs it with a display.
//
//   storyboard OUT.png FROM TO STEP [WxH] [--orvo PATH] [--run-per-beat]

#include "Storyboard.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: storyboard OUT.png FROM TO STEP [WxH] [--orvo PATH] [--run-per-beat]\n"
                 "Captures orvo at beats FROM, FROM+STEP, ... TO (at WxH, default 640x360)\n"
                 "and tiles the frames on OUT.png with the beat under each; the frames\n"
                 "stay in OUT_frames/ beside it. --orvo: the executable (default: the\n"
                 "orvo beside this program); --run-per-beat: one orvo run per beat.\n");
}

// Reads a whole argument as one finite number: empty text is refused because strtod would give 0,
// errno catches out-of-range values, the end check refuses trailing text ("300abc"), and isfinite
// refuses "inf" and "nan".
bool parseNumber(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(out);
}

// Splits at the first 'x' or 'X', so "640x360" and "640X360" both give 640 by 360; "6.4e2x360"
// also passes, since each side only has to be a whole number once parsed.
bool parseSize(const std::string& text, int& w, int& h)
{
    size_t x = text.find_first_of("xX");
    double dw = 0, dh = 0;
    if (x == std::string::npos || !parseNumber(text.substr(0, x), dw) || !parseNumber(text.substr(x + 1), dh))
        return false;
    // Fractional sides such as 640.5 are refused, and the 16 to 8192 range is checked before the
    // casts, so they cannot overflow int.
    if (dw != std::floor(dw) || dh != std::floor(dh) || dw < 16 || dh < 16 || dw > 8192 || dh > 8192)
        return false;
    w = static_cast<int>(dw);
    h = static_cast<int>(dh);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    storyboard::CaptureOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--orvo" && i + 1 < argc) {
            options.orvo = argv[++i];
        } else if (a == "--run-per-beat") {
            options.runPerBeat = true;
        } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9') && a[1] != '.') {
            std::fprintf(stderr, "storyboard: unknown option '%s'\n", a.c_str());
            usage(stderr);
            return 2;
        } else {
            positional.push_back(a);
        }
    }
    // OUT, FROM, TO and STEP are required; a fifth positional is the WxH size.
    if (positional.size() < 4 || positional.size() > 5) {
        usage(stderr);
        return 2;
    }
    const std::string out = positional[0];
    double from = 0, to = 0, step = 0;
    if (!parseNumber(positional[1], from) || !parseNumber(positional[2], to) || !parseNumber(positional[3], step)) {
        std::fprintf(stderr, "storyboard: FROM, TO and STEP must be numbers\n");
        return 2;
    }
    if (positional.size() == 5 && !parseSize(positional[4], options.width, options.height)) {
        std::fprintf(stderr, "storyboard: the size must be WIDTHxHEIGHT, 16 to 8192 each (640x360)\n");
        return 2;
    }
    storyboard::Plan plan;
    std::string error;
    if (!storyboard::planBeats(from, to, step, plan, &error)) {
        std::fprintf(stderr, "storyboard: %s\n", error.c_str());
        return 2;
    }
    if (options.orvo.empty()) {
        std::error_code ec;
        // The default is an "orvo" beside this program, found through /proc/self/exe; if that link
        // cannot be read, ec is set, the path is empty and the name stays a bare "orvo", made
        // absolute against the working directory below.
        options.orvo = (fs::read_symlink("/proc/self/exe", ec).parent_path() / "orvo").string();
    }
    options.orvo = fs::absolute(options.orvo).string();
    if (!fs::exists(options.orvo)) {
        std::fprintf(stderr, "storyboard: no orvo at %s (build it first)\n", options.orvo.c_str());
        return 1;
    }

    fs::path outPath = fs::absolute(out);
    // "shots/board.png" keeps its frames in "shots/board_frames", next to the sheet.
    fs::path framesDir = outPath.parent_path() / (outPath.stem().string() + "_frames");
    std::vector<std::string> frames;
    if (!storyboard::captureBeats(plan, options, framesDir.string(), frames, &error)) {
        std::fprintf(stderr, "storyboard: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> captions;
    int missing = 0;
    // captureBeats gives one path per beat, so frames[k] and captions[k] pair by index; an empty
    // path is a beat orvo never wrote.
    for (size_t k = 0; k < plan.beats.size(); ++k) {
        captions.push_back("beat " + storyboard::beatLabel(plan.beats[k]) + (frames[k].empty() ? ": not rendered" : ""));
        missing += frames[k].empty() ? 1 : 0;
    }
    // For 300 to 341 every 2 the title reads "beats 300 to 340, every 2", since the last planned
    // beat, not TO, is shown.
    std::string title = "Orvo storyboard: beats " + storyboard::beatLabel(plan.beats.front()) + " to " +
                        storyboard::beatLabel(plan.beats.back()) + ", every " + storyboard::beatLabel(step) + " (" +
                        std::to_string(options.width) + "x" + std::to_string(options.height) + ")";
    if (!storyboard::tileFrames(frames, captions, title, outPath.string(), &error)) {
        std::fprintf(stderr, "storyboard: %s\n", error.c_str());
        return 1;
    }
    // Usage and planning errors return 2; failures to find or run orvo or write the sheet return
    // 1.
    std::printf("storyboard: wrote %s: %zu frames", outPath.c_str(), frames.size());
    if (missing)
        std::printf(", %d not rendered (past the end of the demo?)", missing);
    std::printf("; the frames are in %s\n", framesDir.c_str());
    return 0;
}
