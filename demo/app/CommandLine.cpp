/*
 * Parses the command line into a CommandLine in two phases. First, one loop matches each argument
 * to an option; an option's value is taken from the next argument and checked with the number
 * helpers. Then a run of checks rejects options that belong to a different mode, and combinations
 * that conflict. Each failure returns false with one line in error, and out may already hold the
 * options read before it. usageText holds the matching help text.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace orvo {

namespace {

// Empty text is rejected first, since strtod would consume nothing and still leave end on the
// terminator.
bool parseNumber(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so "12x" fails. Overflow sets errno, and "inf" or "nan"
    // fail the finiteness test; strtod skips leading spaces, so " 12" passes.
    if (errno != 0 || *end != '\0' || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// A whole number of frames, 0 or more, below 2^53 so that it stays exact
// as a double.
bool parseFrameCount(const std::string& text, uint64_t& out)
{
    double d = 0;
    // "-1" and "1.5" are rejected, while "1e3" passes as 1000.
    if (!parseNumber(text, d) || d < 0 || d != std::floor(d) || d > 9007199254740992.0)
        return false;
    out = static_cast<uint64_t>(d);
    return true;
}

bool parseSize(const std::string& text, int& w, int& h)
{
    // The text splits at the first x or X: "1280x720" gives 1280 and 720.
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    double dw = 0, dh = 0;
    if (!parseNumber(text.substr(0, x), dw) || !parseNumber(text.substr(x + 1), dh))
        return false;
    // Each side must be a whole number from 16 to 16384, so "8x8" fails.
    if (dw != std::floor(dw) || dh != std::floor(dh) || dw < 16 || dh < 16 || dw > 16384 || dh > 16384)
        return false;
    w = static_cast<int>(dw);
    h = static_cast<int>(dh);
    return true;
}

} // namespace

bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string* error)
{
    // bad always returns false, so each branch can write return bad(...).
    auto bad = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    bool sawFps = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // value consumes the next argument and advances i; it fails only when no argument is left,
        // so "--scene --hud" takes "--hud" as the scene name.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc)
                return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        double d = 0;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--no-setup") {
            out.noSetup = true;
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--vsync") {
            out.verticalSync = true;
        } else if (a == "--gl-debug") {
            out.glDebug = true;
        } else if (a == "--size") {
            int w = 0, h = 0;
            if (!value(v) || !parseSize(v, w, h))
                return bad("--size needs WIDTHxHEIGHT, for example 1280x720");
            out.width = w;
            out.height = h;
        } else if (a == "--scene") {
            if (!value(v) || v.empty())
                return bad("--scene needs a scene's name or number");
            out.scene = v;
        } else if (a == "--hud") {
            out.hud = true;
        } else if (a == "--no-sound") {
            out.noSound = true;
        } else if (a == "--record") {
            if (!value(v) || v.empty())
                return bad("--record needs a video file name, for example orvo.mp4");
            out.recordFile = v;
        } else if (a == "--record-args") {
            // Everything after it goes to ffmpeg as it stands.
            out.recordArgsGiven = true;
            // The loop ends because i is set to argc; a trailing --record-args with nothing after
            // it still counts as given, with an empty list.
            out.recordArgs.assign(argv + i + 1, argv + argc);
            i = argc;
        } else if (a == "--benchmark") {
            out.benchmark = true;
        } else if (a == "--benchmark-out") {
            if (!value(v) || v.empty())
                return bad("--benchmark-out needs a file name, for example bench.json");
            out.benchmarkOut = v;
        } else if (a == "--start") {
            if (!value(v) || !parseNumber(v, d) || d < 0)
                return bad("--start needs a beat (a number of 0 or more)");
            out.startBeat = static_cast<float>(d);
        } else if (a == "--capture") {
            if (!value(v) || v.empty())
                return bad("--capture needs a directory");
            out.captureDir = v;
        } else if (a == "--fps") {
            if (!value(v) || !parseNumber(v, d) || d <= 0 || d > 1000)
                return bad("--fps needs frames per second (more than 0, at most 1000)");
            // The frame rate stays a double, while beats are narrowed to float.
            out.fps = d;
            sawFps = true;
        } else if (a == "--from") {
            if (!value(v) || !parseNumber(v, d) || d < 0)
                return bad("--from needs a beat (a number of 0 or more)");
            out.fromBeat = static_cast<float>(d);
            // fromGiven is needed because a fromBeat of 0 looks the same whether --from 0 was
            // given or left out.
            out.fromGiven = true;
        } else if (a == "--from-frame") {
            uint64_t n = 0;
            if (!value(v) || !parseFrameCount(v, n))
                return bad("--from-frame needs a frame number (a whole number of 0 or more)");
            out.firstFrame = n;
        } else if (a == "--frames") {
            uint64_t n = 0;
            // Unlike --from-frame, zero is rejected here.
            if (!value(v) || !parseFrameCount(v, n) || n == 0)
                return bad("--frames needs a number of frames (a whole number of 1 or more)");
            out.frameCount = n;
        } else if (a == "--to") {
            if (!value(v) || !parseNumber(v, d) || d < 0)
                return bad("--to needs a beat (a number of 0 or more)");
            out.toBeat = static_cast<float>(d);
        } else {
            return bad("unknown option '" + a + "'");
        }
    }
    // The checks run in order, and the first one that fails gives the message.
    if (out.capturing() && out.recording())
        return bad("--capture and --record cannot be combined");
    if (out.benchmarking() && (out.capturing() || out.recording()))
        return bad("--benchmark cannot be combined with --capture or --record");
    if (!out.benchmarkOut.empty() && !out.benchmarking())
        return bad("--benchmark-out belongs to --benchmark");
    if (out.benchmarking() && out.hud)
        return bad("--hud does not apply to --benchmark");
    // sawFps and fromGiven exist because fps and fromBeat keep their defaults when not given,
    // which would hide whether the option was used.
    if (!out.offline() && (sawFps || out.fromGiven || out.toBeat))
        return bad("--fps, --from and --to belong to --capture, --record or --benchmark");
    if ((out.firstFrame || out.frameCount) && !out.capturing() && !out.recording())
        return bad("--from-frame and --frames belong to --capture or --record");
    if (out.recordArgsGiven && !out.recording())
        return bad("--record-args belongs to --record");
    if (out.offline() && out.startBeat)
        return bad("--start does not apply to --capture, --record or --benchmark (use --from)");
    if (!out.scene.empty() && (out.startBeat || out.fromGiven))
        return bad("--scene chooses the first beat itself: leave out --start and --from");
    // Without --from, fromBeat is 0, so "--to 0" fails here; with --scene, chooseScene checks
    // again against the scene's start.
    if (out.toBeat && *out.toBeat <= out.fromBeat)
        return bad("--to must come after --from");
    // H.264 in the 4:2:0 layout every player takes needs even sides.
    if (out.recording() && !out.recordArgsGiven && out.width && (*out.width % 2 || *out.height % 2))
        return bad("--record needs an even width and height (H.264), for example 1280x720");
    return true;
}

std::string usageText()
{
    // Each option listed here has a matching branch in parseCommandLine, and the text should
    // change along with it.
    return "usage: orvo [options]\n"
           "Orvo, a real-time demo by Brisklab.\n"
           "\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "  --no-setup          skip the setup dialog\n"
           "  --size WxH          window size (and render size)\n"
           "  --fullscreen        run fullscreen\n"
           "  --vsync             wait for vertical sync\n"
           "  --start BEAT        start the soundtrack at that beat\n"
           "  --gl-debug          count GL errors, print the first few with their pass,\n"
           "                      and fail at the end when there were any\n"
           "  --scene NAME|N      start at a scene's first beat (its name on the\n"
           "                      timeline, any case, or its number from 1)\n"
           "  --hud               show the beat, the scene and the frame rate\n"
           "  --no-sound          play silently (no audio device needed)\n"
           "\n"
           "While it plays: Space pauses and resumes, Left and Right seek 4 beats,\n"
           "Page Up and Page Down go to the previous and next scene, Home restarts,\n"
           "Escape ends.\n"
           "\n"
           "Offline rendering (no audio device, no loading tune):\n"
           "  --record FILE.mp4   render a video through ffmpeg (H.264 and AAC)\n"
           "  --record-args ...   every argument after it goes to ffmpeg as the\n"
           "                      output options, in place of the H.264/AAC ones\n"
           "  --capture DIR       write every frame as DIR/frame_000000.png, ...\n"
           "                      and the matching soundtrack as DIR/soundtrack.wav\n"
           "  --fps N             frames per second (default 60)\n"
           "  --from BEAT         first beat to render (default 0)\n"
           "  --to BEAT           render up to this beat (default: the end)\n"
           "  --scene NAME|N      render that scene only (unless --to is given)\n"
           "  --from-frame K      start at frame K of the frames from --from at the\n"
           "                      --fps step (default 0), the same frame one whole\n"
           "                      run would render there\n"
           "  --frames N          render N frames at most (ending earlier at --to)\n"
           "\n"
           "Benchmark (no audio, offscreen where the driver allows):\n"
           "  --benchmark         render the frames of --from to --to (default: the\n"
           "                      whole demo) at the --fps step (default 60) as fast\n"
           "                      as possible, then print a table per scene: frame\n"
           "                      times, GPU time per pipeline step, CPU time of\n"
           "                      update and streaming, allocations per frame\n"
           "  --benchmark-out F   also write the figures as JSON into F\n"
           "                      (scripts/plot-benchmark F OUT.png draws them)\n";
}

} // namespace orvo
