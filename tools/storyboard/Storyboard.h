#pragma once

// The storyboard: orvo captured at beats FROM, FROM+STEP, ... TO and the
// frames tiled on one labelled sheet, the beat under each frame.
//
//   Plan plan;
//   planBeats(300, 340, 2, plan, &error);     // 21 beats, fps for orvo
//   captureBeats(plan, options, framesDir, frames, &error);
//   tileFrames(frames, captions, title, "out.png", &error);

#include <string>
#include <vector>

namespace storyboard {

// Beats to show and how one orvo capture run reaches them.
struct Plan {
    double from = 0.0, step = 1.0;
    std::vector<double> beats; // from + k * step, every one at most `to`
    // orvo --capture puts frame k at from + k × 140 / (60 × fps): this fps
    // gives one frame per step.
    double fps = 0.0;
    // orvo's --to for one run: half a step after the last beat, so that
    // rounding in orvo's beat arithmetic can neither drop the last beat
    // nor add one after it.
    double captureTo = 0.0;
};

// The most frames one storyboard takes (the sheet stays readable to about
// 40; beyond this it is no longer a storyboard).
constexpr int kMaxFrames = 400;

// Plans the beats from, from + step, ... up to `to`; `to` itself is the
// last one when it lies on that grid (within a millionth of a step). False
// with the reason when the numbers are not finite, from or step is
// negative, step is 0, to comes before from, the step is finer than orvo's
// fastest capture or there would be more than kMaxFrames frames.
bool planBeats(double from, double to, double step, Plan& plan, std::string* error);

// "300", "300.5", "300.125": the beat to three decimals, trailing zeros cut.
std::string beatLabel(double beat);
// The name a beat's frame gets in the frames directory: "beat_096.png",
// "beat_300.5.png" (whole beats padded to three digits, so that names sort
// in beat order up to beat 999).
std::string frameFileName(double beat);

struct CaptureOptions {
    std::string orvo;         // the orvo executable
    int width = 640, height = 360;
    // One orvo run per beat (each frame is then the first of its run)
    // instead of one run for all.
    bool runPerBeat = false;
};

// Runs orvo's capture for the plan's beats into framesDir, each frame named
// by frameFileName. frames[i] is the path of beat i's frame, or empty when
// orvo did not write it (the demo ended before that beat). Earlier
// beat_*.png files in framesDir are removed first. False with the reason
// when orvo cannot be run or fails.
bool captureBeats(const Plan& plan, const CaptureOptions& options, const std::string& framesDir,
                  std::vector<std::string>& frames, std::string* error);

// Tiles the frames (PNG paths; an empty or unreadable one becomes a dark
// red cell) on one sheet, captions[i] under frame i, cells the size of the
// first readable frame. False with the reason when no frame is readable or
// the sheet cannot be written.
bool tileFrames(const std::vector<std::string>& frames, const std::vector<std::string>& captions,
                const std::string& title, const std::string& out, std::string* error);

} // namespace storyboard
