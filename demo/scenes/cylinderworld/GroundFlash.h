#pragma once

#include "core/Matrix4.h"
#include "core/Vector3.h"
#include "scene/Envelope.h"

#include <cstdint>
#include <vector>

namespace orvo::cylinderworld {

// One flash of light on the ground: a flat shape drawn into the light
// buffer from `start` to `end` (both inclusive).
struct GroundFlash {
    corvane::Matrix4 placement; // world placement of the flash shape
    float start = 0.0f;
    float end = 0.0f;
    float rate = 0.0f; // 1 / (end - start): beats since start to a phase of 0-1

    // A flash at point p from `start` for `beats`: lying 0.01 above the
    // ground at p's x and z, turned about the vertical axis by p.x radians.
    static GroundFlash at(const corvane::Vector3& p, float start, float beats);

    bool activeAt(float beat) const { return start <= beat && beat <= end; }
    // 0 at start, 1 at end.
    float phase(float beat) const { return rate * (beat - start); }
};

// The most low points a cube flashes at.
constexpr int32_t kMaxLowPoints = 5;

// The times of the low points of a height curve, in key order, at most
// kMaxLowPoints: keys with a key before and after them whose values are
// both strictly greater. The first and last keys never are; a curve with
// fewer than three keys has none.
std::vector<float> lowPoints(const corvane::Envelope& height);

// sin(phase × π): 0 at a flash's start and end, 1 halfway.
float flashSwell(float phase);

// The logo's strength at a beat while it is drawn (kLogoIn < beat <
// kLogoOut): a smoothstep in over half a beat, full, then a linear fade.
bool logoShown(float beat);
float logoAlpha(float beat);

// The frame offset of a cube light's glow strip: steps of 1/8, four times
// a beat, each light offset by its own x.
float cubeGlowFrame(float x, float beat);

} // namespace orvo::cylinderworld
