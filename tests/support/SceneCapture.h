#pragma once

#include "core/Ref.h"
#include "support/PngRead.h"
#include "timeline/Part.h"

#include <functional>
#include <string>
#include <vector>

namespace orvo::test {

// Renders one of the demo's scenes for real: the demo application in
// capture mode with the generated content tree (catalogue textures and
// models, shaders, scene files, soundtrack) of the working directory, the
// given part alone on the timeline over [start, end) (no overlay), and
// frames at beats from, from + step, ... to. The frames are read back and,
// when keepAs is given, kept as <bin>/test_pictures/<keepAs>/beat_<beat>.png
// for looking at.
struct SceneCapture {
    std::function<corvane::Ref<Part>()> makePart;
    float start = 0.0f, end = 632.0f;
    float from = 0.0f, to = 0.0f, step = 1.0f;
    // When above 0, the capture's frame rate (frames from + k × 140 / (60 ×
    // fps) up to `to`) instead of one frame per `step`.
    double fps = 0.0;
    int width = 320, height = 180;
    std::string keepAs;

    // Runs the capture. False when the application failed (what it printed
    // on standard error is in errors) or a frame is missing.
    bool run();

    std::vector<Image> frames;
    std::vector<float> beats;
    std::string errors;
};

// A capture of the part made by `make`, alone on the timeline over
// [start, end), at beats from, from + step, ... to, kept as keepAs (none
// when empty); the other fields at their defaults.
SceneCapture sceneCapture(std::function<corvane::Ref<Part>()> make, float start, float end, float from, float to,
                          float step, const std::string& keepAs = "");

// Mean luminance (0-255) of the pixels in [x0, x1) x [y0, y1).
double meanLuminance(const Image& image, int x0, int y0, int x1, int y1);
double meanLuminance(const Image& image);
// Share of the pixels (0-1) where two pictures of one size differ by more
// than `threshold` levels in some channel: what an element shown in one and
// hidden in the other covers.
double changedShare(const Image& a, const Image& b, int threshold);
// Peak signal-to-noise ratio of the colour channels of two pictures of the
// same size, in dB; infinite when they are equal, 0 when the sizes differ.
double psnr(const Image& a, const Image& b);
// Share of isolated specks, the way NaN and infinity come out of the
// pipeline: pixels that differ from all four neighbours by more than
// `jump` in luminance.
double speckleShare(const Image& image, double jump = 160.0);

} // namespace orvo::test
