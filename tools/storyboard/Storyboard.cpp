/*
 * Plans a run of beats, has the external orvo program capture a frame at each one, renames the
 * frames after their beats and tiles them into one sheet. planBeats checks the range and derives
 * the capture frame rate from the step, and captureBeats runs orvo either once across the whole
 * range or once per beat. adopt moves each frame_NNNNNN.png to a beat_<label>.png name, and
 * tileFrames reads the frames one at a time into a TileSheet. The calls are meant in that order; a
 * beat whose frame was not written keeps an empty path and becomes a blank tile.
 */
#include "Storyboard.h"

#include "sheet/TileSheet.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace storyboard {

namespace fs = std::filesystem;

namespace {

// orvo's capture takes at most this many frames per second.
constexpr double kMaxCaptureFps = 1000.0;
// The tempo is 140 / 60 beats per second, so one frame per step needs 140 / (60 * step) fps: a
// step of 0.5 beats gives about 4.667 fps.
constexpr double kBeatsPerSecondTimesSixty = 140.0;

// error may be null, in which case only false is returned.
bool fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

std::string number(double v)
{
    char text[64];
    // Seventeen significant digits let orvo read back exactly the same double for fps, from and
    // to.
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Runs the program (an absolute path) with the arguments and waits for it; false with the
// reason when it cannot be started, is killed or exits non-zero.
bool runProgram(const std::vector<std::string>& args, std::string* error)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // argv points into args, which must stay alive until posix_spawn returns.
    argv.push_back(nullptr);
    // orvo takes a content/ in the working directory before the one beside
    // it, and a source checkout has a content/ of its own: run it from its
    // own directory.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string dir = fs::path(args[0]).parent_path().string();
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return fail(error, "cannot run " + args[0] + ": " + std::strerror(rc));
    int status = 0;
    // Interrupted waits are retried; any other waitpid error gives up on the child.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return fail(error, "lost " + args[0] + ": " + std::strerror(errno));
    }
    if (WIFSIGNALED(status))
        return fail(error, args[0] + " was killed by signal " + std::to_string(WTERMSIG(status)));
    if (WEXITSTATUS(status) != 0)
        return fail(error, args[0] + " failed with exit code " + std::to_string(WEXITSTATUS(status)));
    return true;
}

std::vector<std::string> captureCommand(const CaptureOptions& options, const std::string& dir, double fps,
                                        double from, double to)
{
    return {options.orvo, "--capture", dir, "--fps", number(fps), "--from", number(from), "--to", number(to),
            "--size", std::to_string(options.width) + "x" + std::to_string(options.height)};
}

std::string capturedFrame(const std::string& dir, size_t k)
{
    char name[32];
    // Capture frame k is looked for under a six-digit zero-padded index, e.g. k = 3 gives
    // frame_000003.png.
    std::snprintf(name, sizeof name, "frame_%06zu.png", k);
    return (fs::path(dir) / name).string();
}

// Moves a captured frame to its beat's name; empty when orvo did not write it.
std::string adopt(const std::string& captured, const std::string& framesDir, double beat)
{
    std::error_code ec;
    if (!fs::is_regular_file(captured, ec))
        return {};
    std::string target = (fs::path(framesDir) / frameFileName(beat)).string();
    // A failed rename yields an empty path, the same as a missing frame.
    fs::rename(captured, target, ec);
    return ec ? std::string() : target;
}

} // namespace

bool planBeats(double from, double to, double step, Plan& plan, std::string* error)
{
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(step))
        return fail(error, "FROM, TO and STEP must be numbers");
    if (from < 0.0)
        return fail(error, "FROM must be a beat of 0 or more");
    if (step <= 0.0)
        return fail(error, "STEP must be more than 0");
    if (to < from)
        return fail(error, "TO must not come before FROM");
    double fps = kBeatsPerSecondTimesSixty / (60.0 * step);
    if (fps > kMaxCaptureFps)
        return fail(error, "STEP must be at least " + number(kBeatsPerSecondTimesSixty / (60.0 * kMaxCaptureFps)) +
                               " beats");
    // The small tolerance keeps a range that is a multiple of the step within rounding from losing
    // its last beat: 0 to 1 in steps of 0.1 gives 9.9999999, which floors to 10 spans and 11
    // beats.
    double spans = std::floor((to - from) / step + 1e-6);
    if (spans + 1.0 > kMaxFrames)
        return fail(error, "that would be " + number(spans + 1.0) + " frames; a storyboard takes at most " +
                               std::to_string(kMaxFrames));
    plan = Plan();
    plan.from = from;
    plan.step = step;
    plan.fps = fps;
    const int count = static_cast<int>(spans) + 1;
    for (int k = 0; k < count; ++k)
        plan.beats.push_back(from + k * step);
    // Capture runs half a step past the last beat so that beat's frame falls inside the window.
    plan.captureTo = plan.beats.back() + 0.5 * step;
    return true;
}

std::string beatLabel(double beat)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", beat);
    std::string s = text;
    // Trailing zeros go, then a bare dot: "2.500" becomes "2.5", "3.000" becomes "3"; a tiny
    // negative printed as "-0.000" ends up as "0".
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string frameFileName(double beat)
{
    std::string label = beatLabel(beat);
    size_t dot = label.find('.');
    size_t whole = dot == std::string::npos ? label.size() : dot;
    // The whole part is padded to three digits, so 7.5 becomes beat_007.5.png and names below 1000
    // sort in beat order.
    if (whole < 3)
        label.insert(0, 3 - whole, '0');
    return "beat_" + label + ".png";
}

bool captureBeats(const Plan& plan, const CaptureOptions& options, const std::string& framesDir,
                  std::vector<std::string>& frames, std::string* error)
{
    std::error_code ec;
    fs::create_directories(framesDir, ec);
    if (!fs::is_directory(framesDir, ec))
        return fail(error, "cannot create " + framesDir);
    // Old beat_ and frame_ PNGs are removed first so adopt can never pick up a frame from an
    // earlier capture; other files are left alone.
    for (const fs::directory_entry& entry : fs::directory_iterator(framesDir, ec)) {
        std::string name = entry.path().filename().string();
        if ((name.rfind("beat_", 0) == 0 || name.rfind("frame_", 0) == 0) && entry.path().extension() == ".png")
            fs::remove(entry.path(), ec);
    }

    frames.assign(plan.beats.size(), std::string());
    if (!options.runPerBeat) {
        if (!runProgram(captureCommand(options, framesDir, plan.fps, plan.from, plan.captureTo), error))
            return false;
        for (size_t k = 0; k < plan.beats.size(); ++k)
            frames[k] = adopt(capturedFrame(framesDir, k), framesDir, plan.beats[k]);
        return true;
    }
    // Each beat in a run of its own, captured into a scratch directory.
    const std::string scratch = (fs::path(framesDir) / "run").string();
    for (size_t k = 0; k < plan.beats.size(); ++k) {
        std::fprintf(stderr, "storyboard: beat %s (%zu of %zu)\n", beatLabel(plan.beats[k]).c_str(), k + 1,
                     plan.beats.size());
        // The scratch directory is emptied before each run so frame 0 can only come from this
        // beat's capture.
        fs::remove_all(scratch, ec);
        double beat = plan.beats[k];
        if (!runProgram(captureCommand(options, scratch, plan.fps, beat, beat + 0.5 * plan.step), error))
            return false;
        frames[k] = adopt(capturedFrame(scratch, 0), framesDir, beat);
    }
    fs::remove_all(scratch, ec);
    return true;
}

bool tileFrames(const std::vector<std::string>& frames, const std::vector<std::string>& captions,
                const std::string& title, const std::string& out, std::string* error)
{
    if (frames.empty())
        return fail(error, "no frames to tile");
    // Frames are read one at a time, so that a long storyboard at a large
    // size never holds more than the sheet and one frame.
    auto read = [](const std::string& path, contentgen::sheet::Picture& picture) {
        std::string why;
        if (path.empty())
            return false;
        if (contentgen::sheet::readPicture(path, picture, &why))
            return true;
        std::fprintf(stderr, "storyboard: %s\n", why.c_str());
        picture = {};
        return false;
    };
    contentgen::sheet::Picture picture;
    size_t first = 0;
    // The first readable frame sets the tile size for the whole sheet.
    while (first < frames.size() && !read(frames[first], picture))
        ++first;
    if (first == frames.size())
        return fail(error, "none of the frames could be read");
    contentgen::sheet::TileSheet sheet(static_cast<int>(frames.size()), picture.width, picture.height, title);
    if (!sheet.ok())
        return fail(error, sheet.error());
    const contentgen::sheet::Picture missing;
    for (size_t i = 0; i < frames.size(); ++i) {
        // The picture already read for the first frame is reused, and frames before it, already
        // found unreadable, get the empty placeholder without a second read.
        bool have = i == first || (i > first && read(frames[i], picture));
        // Captions may be fewer than frames; the rest get empty captions.
        sheet.place(static_cast<int>(i), have ? picture : missing, i < captions.size() ? captions[i] : std::string());
    }
    return sheet.write(out, error);
}

} // namespace storyboard
