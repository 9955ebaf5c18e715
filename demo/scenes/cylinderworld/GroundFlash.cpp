/*
 * Small helpers for the scene's timed effects: placing a flash and turning its beat window into a
 * rate, finding the times a cube lands from its height curve, and the curves for the flash swell,
 * the logo fade and the glow-strip frames.
 */
#include "scenes/cylinderworld/GroundFlash.h"

#include "scene/Node.h"
#include "scenes/cylinderworld/Cues.h"

#include <algorithm>
#include <cmath>

namespace orvo::cylinderworld {

using namespace corvane;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kFlashLift = 0.01f;

} // namespace

GroundFlash GroundFlash::at(const Vector3& p, float start, float beats)
{
    NodeTransform t;
    t.mode = TransformMode::Translate | TransformMode::Rotate;
    // The source height is replaced by the lift, so every flash lies just above the ground.
    t.position = Vector3(p.x, kFlashLift, p.z);
    t.rotation = Vector3(p.x, 0.0f, 0.0f);
    GroundFlash flash;
    flash.placement = t.buildLocalMatrix();
    flash.start = start;
    flash.end = start + beats;
    // For example, start 130 with beats 2 gives end 132 and rate 0.5, so the phase at 131 is 0.5.
    // beats must not be 0.
    flash.rate = 1.0f / (flash.end - flash.start);
    return flash;
}

std::vector<float> lowPoints(const Envelope& height)
{
    std::vector<float> times;
    const EnvelopeKey* first = height.firstKey();
    if (!first)
        return times;
    // Only interior keys are visited: the walk starts at the second key and stops before the last,
    // so both neighbours exist. Equal values do not count. For example, values 3, 1, 2, 0, 4 give
    // the times of the keys valued 1 and 0.
    for (const EnvelopeKey* k = first->next; k && k->next && times.size() < kMaxLowPoints; k = k->next)
        if (k->prev->value > k->value && k->next->value > k->value)
            times.push_back(k->time);
    return times;
}

float flashSwell(float phase) { return std::sin(phase * kPi); }

bool logoShown(float beat) { return kLogoIn < beat && beat < kLogoOut; }

float logoAlpha(float beat)
{
    if (beat < kLogoFull) {
        // e reaches 1 half a beat after kLogoIn; e·e·(3−2e) is the smoothstep.
        const float e = std::clamp(2.0f * (beat - kLogoIn), 0.0f, 1.0f);
        return e * e * (3.0f - 2.0f * e);
    }
    if (beat > kLogoFadeOut)
        return 1.0f - (beat - kLogoFadeOut) * 0.5f;
    return 1.0f;
}

// The floor makes the frame jump in steps instead of sliding, so the result is always a multiple
// of 1/8.
float cubeGlowFrame(float x, float beat) { return std::floor(x * 0.25f + kGlowStepsPerBeat * beat) * 0.125f; }

} // namespace orvo::cylinderworld
