#pragma once

#include "image/Image.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace contentgen::img {

// A piecewise-linear colour ramp over [0, 1].
class Ramp {
public:
    Ramp(std::initializer_list<std::pair<float, Color>> stops) : stops_(stops) {}
    Color operator()(float t) const;

private:
    std::vector<std::pair<float, Color>> stops_;
};

// Gaussian-like blur (three box passes) of the given radius in pixels.
// wrap: the picture is treated as a tile; otherwise edges are clamped.
void blur(Field& f, float radius, bool wrap);
void blur(Image& im, float radius, bool wrap);

// Tangent-space normal map from a height field (heights in [0, 1] over
// one pixel step times `strength`), wrapping. x right, y up in the picture
// (green = up), z out; encoded as 0.5 + 0.5 n.
Image heightToNormal(const Field& height, float strength);

// Signed distances for soft shapes (negative inside).
float sdCircle(float px, float py, float cx, float cy, float r);
float sdSegment(float px, float py, float ax, float ay, float bx, float by);
float sdBox(float px, float py, float cx, float cy, float hx, float hy, float round = 0.0f);

// Coverage of a shape with the signed distance d and an edge `soft` pixels wide.
inline float coverage(float d, float soft) { return 1.0f - smoothstep(-soft * 0.5f, soft * 0.5f, d); }

// Adds value * coverage of a soft disc (radius r, edge width soft) to f;
// with wrap the disc continues across the borders.
void stampDisc(Field& f, float cx, float cy, float r, float soft, float value, bool wrap);
// Maxes a soft line segment of half width hw into f.
void stampSegment(Field& f, float ax, float ay, float bx, float by, float hw, float soft, float value, bool wrap);
// A radial glow added to f: value * exp(-(d / sigma)^2 ...), cut smoothly to 0 at `reach`.
void stampGlow(Field& f, float cx, float cy, float sigma, float reach, float value, bool wrap);

// Multiplies by a window that fades smoothly to 0 over `margin` pixels at
// every border (sprites must not show square edges).
void fadeBorders(Image& im, float margin, bool colourToo, bool alphaToo);

} // namespace contentgen::img
