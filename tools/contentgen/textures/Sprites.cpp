// Flat colours, light shapes and sprites. Every sprite is black (or
// transparent) along its whole border: they are added or blended onto the
// picture and must not show square edges.

#include "textures/Generators.h"
#include "textures/Util.h"

#include <algorithm>
#include <cmath>

namespace contentgen::textures {

using img::Color;
using img::Field;
using img::Image;
using img::Rng;
using img::clamp01;
using img::smoothstep;

namespace {

// Angles throughout are in radians, so a full turn is 2 * kPi.
constexpr float kPi = 3.14159265f;
// Orange tint for the sparks, and also the colour at both ends of the gradient strip's ramp.
const Color kOrange(0.94f, 0.42f, 0.07f);
const Color kCool(0.8f, 0.9f, 1.0f);

// Distance from the centre of a w x h picture, 1 at the nearest border.
inline float radius(int x, int y, int w, int h)
{
    // Offsets are taken from pixel centres (the +0.5) and scaled by half the width and half the
    // height separately, so on a non-square picture r = 1 is an ellipse touching all four borders.
    // For n = 128, pixel 0 gives dx = (0.5 - 64) / 64, about -0.99.
    float dx = (x + 0.5f - w * 0.5f) / (w * 0.5f), dy = (y + 0.5f - h * 0.5f) / (h * 0.5f);
    return std::sqrt(dx * dx + dy * dy);
}

// 1 inside, fading to 0 before the inscribed circle's rim.
inline float roundWindow(float r, float inner = 0.7f) { return 1.0f - smoothstep(inner, 0.97f, r); }

// Intensity through a colour: white-hot where bright, tinted where dim.
Color hot(float intensity, const Color& tint)
{
    // The blend towards white starts at intensity 0.6 and is complete at 1.6. At 0.5 the result is
    // just the tint scaled by 0.5; at 2 it is white.
    float core = smoothstep(0.6f, 1.6f, intensity);
    Color c = img::mix(tint.rgbScaled(intensity), Color(1, 1, 1).rgbScaled(std::min(intensity, 1.0f)), core);
    // The clamp is needed because the tint scaled by an intensity above 1 can leave a channel
    // above 1 while the white blend is still partial.
    return Color(clamp01(c.r), clamp01(c.g), clamp01(c.b));
}

// A jagged electric arc from (x, y) in direction `angle`, with branches.
void bolt(Field& f, Rng& rng, float x, float y, float angle, float length, float width, float value, int depth)
{
    // The bolt moves 3 pixels per segment. The first angle is kept as `heading` so that each
    // step's random turn is pulled a quarter of the way back towards it.
    const float step = 3.0f, heading = angle;
    float travelled = 0.0f;
    while (travelled < length) {
        // Jagged, but pulled back towards its heading so that it reaches out.
        angle += rng.range(-0.55f, 0.55f) + 0.25f * (heading - angle);
        float nx = x + std::cos(angle) * step, ny = y + std::sin(angle) * step;
        // Width and value fall linearly from 1x at the start to 0.4x at the full length.
        float fade = 1.0f - 0.6f * travelled / length;
        img::stampSegment(f, x, y, nx, ny, width * fade, 1.0f, value * fade, false);
        // Each step has about a 6% chance to branch, and only while depth is above 0. A branch
        // gets 30 to 60% of the remaining length, 0.6x the width and 0.7x the value, and one less
        // depth, so depth 2 allows branches of branches and no further. Branches draw from the
        // same rng, so they change the rest of the parent's path; the whole figure is still fixed
        // by the seed.
        if (depth > 0 && rng.next() < 0.06f)
            bolt(f, rng, nx, ny, angle + rng.range(-0.9f, 0.9f), (length - travelled) * rng.range(0.3f, 0.6f),
                 width * 0.6f, value * 0.7f, depth - 1);
        x = nx;
        y = ny;
        // Length 140 gives segments starting at travelled = 0, 3, ..., 138, which is 47 segments.
        travelled += step;
    }
}

// Arcs plus their glow, as one intensity field.
Field glowing(Field arcs, float tight, float wide)
{
    // `arcs` is taken by value, so the caller's field is untouched. The two copies are blurred
    // with different radii, and all three share one size.
    Field a = arcs, b = arcs;
    img::blur(a, tight, false);
    img::blur(b, wide, false);
    for (size_t i = 0; i < arcs.values().size(); ++i)
        arcs.values()[i] = arcs.values()[i] + 1.5f * a.values()[i] + 2.5f * b.values()[i];
    return arcs;
}

} // namespace

Image flatColour(Color c)
{
    // Alpha is forced to 1 whatever alpha `c` carries.
    return Image(8, 8, Color(c.r, c.g, c.b, 1.0f));
}

Image pointLight()
{
    const int n = 128;
    return makeImage(n, n, [&](float, float, int x, int y) {
        float r = radius(x, y, n, n);
        // A narrow and a wide Gaussian. At the centre i = 1.55, which the clamp cuts to 1.
        float i = 1.1f * std::exp(-(r * r) / (0.12f * 0.12f)) + 0.45f * std::exp(-(r * r) / (0.4f * 0.4f));
        return Color::gray(clamp01(i * roundWindow(r, 0.55f)));
    });
}

Image sparks()
{
    const int n = 128;
    Field f(n, n);
    // A fixed seed makes every run produce the same picture.
    Rng rng(300);
    for (int i = 0; i < 28; ++i) {
        // Each streak points radially outward, starting r0 pixels from the centre. Its far end is
        // at most 20 + 44 = 64 pixels out, which is exactly half of n, so the window below is what
        // darkens tips near the border.
        float a = rng.range(0.0f, 2.0f * kPi), r0 = rng.range(4.0f, 20.0f), len = rng.range(12.0f, 44.0f);
        float cx = n * 0.5f, cy = n * 0.5f;
        img::stampSegment(f, cx + std::cos(a) * r0, cy + std::sin(a) * r0, cx + std::cos(a) * (r0 + len),
                          cy + std::sin(a) * (r0 + len), rng.range(0.5f, 1.1f), 1.0f, rng.range(0.5f, 1.0f), false);
    }
    img::stampGlow(f, n * 0.5f, n * 0.5f, 7.0f, 30.0f, 1.2f, false);
    f = glowing(f, 1.5f, 5.0f);
    return makeImage(n, n, [&](float, float, int x, int y) {
        return hot(0.7f * f.at(x, y) * roundWindow(radius(x, y, n, n), 0.75f), kOrange);
    });
}

Image star()
{
    const int n = 256;
    return makeImage(n, n, [&](float, float, int x, int y) {
        float dx = (x + 0.5f - n * 0.5f) / (n * 0.5f), dy = (y + 0.5f - n * 0.5f) / (n * 0.5f);
        float r = std::sqrt(dx * dx + dy * dy);
        auto spike = [&](float ax, float ay, float len, float width) {
            // `along` is the distance along the spike's axis and `across` the distance off it.
            // Because of fabs, each call draws a ray both ways, so four calls give eight rays.
            float along = std::fabs(dx * ax + dy * ay), across = std::fabs(-dx * ay + dy * ax);
            // The ray falls to 0 at `len`, and its width narrows to 0.3x towards the tip. On the
            // horizontal axis at dx = 0.475, t = 0.5 and the spike adds 0.25.
            float t = clamp01(1.0f - along / len);
            return t * t * std::exp(-across / (width * (0.3f + 0.7f * t)));
        };
        float i = 1.4f * std::exp(-(r * r) / 0.004f) + 0.5f * std::exp(-(r * r) / 0.04f);
        i += spike(1, 0, 0.95f, 0.012f) + spike(0, 1, 0.95f, 0.012f);
        // The diagonal rays are shorter (0.55) and weighted 0.6.
        i += 0.6f * (spike(0.7071f, 0.7071f, 0.55f, 0.01f) + spike(0.7071f, -0.7071f, 0.55f, 0.01f));
        return hot(i * roundWindow(r, 0.8f), kCool);
    });
}

Image handLight()
{
    const int n = 256;
    return makeImage(n, n, [&](float, float, int x, int y) {
        float dx = (x + 0.5f - n * 0.5f) / (n * 0.5f), dy = (y + 0.5f - n * 0.5f) / (n * 0.5f);
        float r = std::sqrt(dx * dx + dy * dy);
        // atan2's range of -pi to pi is mapped to 0..1, the coordinate the noise must join
        // seamlessly.
        float angle = std::atan2(dy, dx) / (2.0f * kPi) + 0.5f;
        // Soft rays: noise around the circle, seamless at the wrap.
        float rays = 0.5f + 0.5f * img::gradientNoise(angle, r * 0.15f, 24, 2, 310);
        // The broad term is modulated by the rays; the second term is a tight core that the rays
        // do not touch.
        float i = 0.9f * std::exp(-(r * r) / 0.18f) * (0.7f + 0.5f * rays) + 0.6f * std::exp(-(r * r) / 0.01f);
        return hot(i * roundWindow(r, 0.6f), Color(1.0f, 0.82f, 0.6f));
    });
}

Image radialElectricity()
{
    const int n = 512;
    Field f(n, n);
    Rng rng(320);
    for (int i = 0; i < 9; ++i) {
        // Nine arcs are spaced 40 degrees apart, each turned by up to 0.3 of that spacing (12
        // degrees).
        float a = (i + rng.range(-0.3f, 0.3f)) * 2.0f * kPi / 9.0f;
        bolt(f, rng, n * 0.5f, n * 0.5f, a, rng.range(140.0f, 220.0f), 1.4f, 1.0f, 2);
    }
    img::stampGlow(f, n * 0.5f, n * 0.5f, 20.0f, 90.0f, 1.0f, false);
    f = glowing(f, 2.0f, 10.0f);
    return makeImage(n, n, [&](float, float, int x, int y) {
        float r = radius(x, y, n, n);
        return hot(0.8f * f.at(x, y) * roundWindow(r, 0.6f), Color(0.45f, 0.65f, 1.0f));
    });
}

Image corridorFlash()
{
    const int n = 256;
    return makeImage(n, n, [&](float, float, int x, int y) {
        float dx = (x + 0.5f - n * 0.5f) / (n * 0.5f), dy = (y + 0.5f - n * 0.5f) / (n * 0.5f);
        float r = std::sqrt(dx * dx + dy * dy);
        float streak = std::exp(-(dx * dx) / 0.25f - (dy * dy) / 0.002f);
        float core = std::exp(-(r * r) / 0.01f);
        float halo = 0.35f * std::exp(-(r * r) / 0.12f);
        float vertical = 0.3f * std::exp(-(dx * dx) / 0.001f - (dy * dy) / 0.08f);
        float i = 1.3f * streak + 1.5f * core + halo + vertical;
        return hot(i * roundWindow(r, 0.75f), kCool);
    });
}

Image flashStrip()
{
    // Eight frames side by side, each 128 x 128: a strike's flash from
    // ignition to afterglow.
    const int n = 128, frames = 8;
    // Per-frame brightness and size; frame k sits at x offset k * n in the strip.
    const float strength[frames] = {0.8f, 1.0f, 0.9f, 0.72f, 0.55f, 0.4f, 0.26f, 0.14f};
    const float size[frames] = {0.5f, 0.85f, 1.0f, 1.0f, 0.95f, 0.9f, 0.85f, 0.8f};
    Image out(n * frames, n, Color(0, 0, 0));
    for (int k = 0; k < frames; ++k) {
        Field f(n, n);
        // Each frame has its own seed, so frames differ but repeat from run to run.
        Rng rng(330 + k);
        // The arc counts run 3, 4, 5, 3, 4, 5, 3, 4 across the frames.
        int arcs = 3 + (k % 3);
        for (int i = 0; i < arcs; ++i)
            bolt(f, rng, n * 0.5f, n * 0.5f, rng.range(0.0f, 2.0f * kPi), 46.0f * size[k] * rng.range(0.6f, 1.0f),
                 1.0f, 1.0f, 1);
        img::stampGlow(f, n * 0.5f, n * 0.5f, 10.0f * size[k], 50.0f, 1.5f, false);
        f = glowing(f, 1.5f, 6.0f);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                out.at(k * n + x, y) = hot(0.8f * strength[k] * f.at(x, y) * roundWindow(radius(x, y, n, n), 0.7f),
                                           Color(1.0f, 0.6f, 0.25f));
    }
    return out;
}

Image lensFlare()
{
    const int n = 256;
    return makeImage(n, n, [&](float, float, int x, int y) {
        float r = radius(x, y, n, n);
        // A Gaussian band centred on radius `at`.
        auto ring = [&](float at, float width) { return std::exp(-((r - at) * (r - at)) / (width * width)); };
        float halo = 0.12f * std::exp(-(r * r) / 0.2f);
        // A faint halo ring with a touch of colour fringe.
        float base = 0.45f * ring(0.62f, 0.06f);
        // The red band peaks at 0.66, green at 0.62 and blue at 0.58, giving a red outer edge and
        // a blue inner edge.
        Color c(base + 0.2f * ring(0.66f, 0.04f) + halo + 0.12f * ring(0.3f, 0.1f),
                base + 0.1f * ring(0.62f, 0.04f) + halo + 0.1f * ring(0.3f, 0.1f),
                base + 0.25f * ring(0.58f, 0.04f) + halo * 1.2f + 0.16f * ring(0.3f, 0.1f));
        return c.rgbScaled(roundWindow(r, 0.78f));
    });
}

Image clouds()
{
    // A 4 x 4 sheet of cloud puffs, 128 x 128 each, on black.
    const int cell = 128, grid = 4, n = cell * grid;
    Image out(n, n, Color(0, 0, 0));
    for (int k = 0; k < grid * grid; ++k) {
        // Each puff's seed is 17 apart from the next.
        uint32_t seed = 340 + k * 17;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                float u = (x + 0.5f) / cell, v = (y + 0.5f) / cell;
                // Stretching dy by 1.25 makes each puff wider than it is tall.
                float dx = (u - 0.5f) * 2.0f, dy = (v - 0.5f) * 2.0f * 1.25f;
                float r = std::sqrt(dx * dx + dy * dy);
                float n1 = 0.5f + 0.5f * fbmAt(u, v, 3, 5, seed);
                // Noise pushes the edge in and out while distance thins the puff. At the centre
                // with n1 = 0.5, the argument is 0.55 + 0.05 = 0.6, past 0.45, so density is full.
                float density = smoothstep(0.0f, 0.45f, n1 * 1.1f - r * 0.85f + 0.05f);
                density *= roundWindow(radius(x, y, cell, cell), 0.75f);
                // Lit from above: tops bright, undersides grey and warm.
                float lit = 0.55f + 0.45f * smoothstep(0.7f, -0.6f, dy + 0.4f * (n1 - 0.5f));
                Color c = img::mix(Color(0.42f, 0.36f, 0.34f), Color(0.86f, 0.86f, 0.88f), lit);
                // k % grid gives the column and k / grid the row; k = 5 lands at column 1, row 1.
                out.at((k % grid) * cell + x, (k / grid) * cell + y) = c.rgbScaled(density);
            }
    }
    return out;
}

Image gradientStrip()
{
    const int w = 256, h = 64;
    // The ramp is symmetric, with white at the middle and orange at both ends.
    img::Ramp along{{0.0f, kOrange}, {0.35f, Color(1.0f, 0.75f, 0.45f)}, {0.5f, Color(1, 1, 1)},
                    {0.65f, Color(1.0f, 0.75f, 0.45f)}, {1.0f, kOrange}};
    return makeImage(w, h, [&](float u, float v, int, int) {
        // A Gaussian across the strip, multiplied by a cut that reaches 0 at |v - 0.5| = 0.49.
        // Rows 0 and 63 sit at about 0.492, so they are black.
        float across = std::exp(-((v - 0.5f) * (v - 0.5f)) / 0.03f) * (1.0f - smoothstep(0.35f, 0.49f, std::fabs(v - 0.5f)));
        // Both ends fade out over the outer 15% of the width.
        float ends = smoothstep(0.0f, 0.15f, u) * smoothstep(0.0f, 0.15f, 1.0f - u);
        Color c = along(u).rgbScaled(across * ends);
        return Color(clamp01(c.r), clamp01(c.g), clamp01(c.b));
    });
}

Image angel()
{
    const int n = 256;
    Field body(n, n);
    const float cx = n * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float head = img::coverage(img::sdCircle(px, py, cx, 78, 13), 2.0f);
            // The y offset is divided by 0.35, so the halo is a flattened ring: 22 pixels in
            // half-width, about 7.7 in half-height, centred at y = 60, with a Gaussian falloff of
            // width 2.5.
            float halo = std::exp(-std::pow((std::hypot((px - cx) / 1.0f, (py - 60) / 0.35f) - 22.0f) / 2.5f, 2.0f));
            // Robe: widening downwards from the shoulders.
            float t = clamp01((py - 92) / 110.0f);
            // The robe's half-width grows from 12 at y = 92 to 46 by y = 202, and it fades out
            // between 195 and 205.
            float half = 12.0f + 34.0f * t;
            float robe = (py > 92 && py < 205) ? img::coverage(std::fabs(px - cx) - half, 2.0f) : 0.0f;
            robe *= 1.0f - smoothstep(195.0f, 205.0f, py);
            // Wings: two sweeping fans of feathers.
            float wing = 0.0f;
            for (float side : {-1.0f, 1.0f}) {
                // `side` mirrors the left half onto the right. Wings start 14 pixels out from the
                // centre line, so they begin beside the body rather than on it.
                float wx = (px - cx) * side - 14.0f, wy = py - 100.0f;
                if (wx > 0) {
                    // -wy makes positive angles point up. Reach peaks where 1.3 * ang = 0.5, and
                    // the cos(22 * ang) feather ripple repeats about every 0.29 radians.
                    float ang = std::atan2(-wy, wx);
                    float reach = 95.0f * (0.6f + 0.4f * std::cos(ang * 1.3f - 0.5f));
                    float d = std::hypot(wx, wy);
                    float feathers = 0.75f + 0.25f * std::cos(ang * 22.0f);
                    if (ang > -0.6f && ang < 1.3f)
                        wing = std::max(wing, (1.0f - smoothstep(reach * 0.8f, reach, d)) * feathers *
                                                  smoothstep(-0.6f, -0.4f, ang) * (1.0f - smoothstep(1.1f, 1.3f, ang)));
                }
            }
            // Wings are capped at 0.8 so that head, robe and halo stay brighter where they
            // overlap.
            body.at(x, y) = std::max(std::max(head, robe), std::max(0.8f * wing, halo));
        }
    Field glow = body;
    img::blur(glow, 8.0f, false);
    return makeImage(n, n, [&](float, float, int x, int y) {
        float b = body.at(x, y), g = glow.at(x, y);
        float win = roundWindow(radius(x, y, n, n), 0.85f);
        // Where the body is solid, the colour is near white; elsewhere it is the orange glow, at
        // 1.4x.
        Color c = img::mix(Color(1.0f, 0.72f, 0.35f).rgbScaled(g * 1.4f), Color(1.0f, 0.97f, 0.9f), b);
        float a = clamp01(b + 0.9f * g) * win;
        // Colour and alpha are both multiplied by the window, so the border is black and clear.
        return Color(clamp01(c.r) * win, clamp01(c.g) * win, clamp01(c.b) * win, a);
    });
}

Image grassStrands()
{
    // Blades rising from the bottom edge; the rest of the picture is clear.
    const int n = 256;
    Field cover(n, n), shade(n, n);
    Rng rng(360);
    for (int i = 0; i < 170; ++i) {
        // Blade bases start 20 pixels in from each side.
        float baseX = rng.range(20.0f, n - 20.0f), height = rng.range(70.0f, 225.0f);
        // Tips stay clear of the sides: the texture is clamped there.
        float lean = std::clamp(rng.range(-0.35f, 0.35f) * height, 14.0f - baseX, n - 14.0f - baseX);
        float width = rng.range(2.0f, 4.5f);
        float tone = rng.range(0.0f, 1.0f);
        const int steps = 24;
        // The blade starts 2 pixels below the bottom row, so its root is cut off by the edge.
        float px = baseX, py = n + 2.0f;
        for (int s = 1; s <= steps; ++s) {
            float t = static_cast<float>(s) / steps;
            // The lean grows with t squared, so blades bend mostly near the tip. Half-width tapers
            // from `width` down to 0.3.
            float x = baseX + lean * t * t, y = n + 2.0f - height * t;
            float hw = width * (1.0f - t) + 0.3f;
            // This is the box around the segment, plus its half-width and a 2-pixel margin.
            float cx0 = std::min(px, x) - hw - 2, cx1 = std::max(px, x) + hw + 2;
            for (int yy = static_cast<int>(y - hw - 2); yy <= static_cast<int>(py + hw + 2); ++yy)
                for (int xx = static_cast<int>(cx0); xx <= static_cast<int>(cx1); ++xx) {
                    if (xx < 0 || yy < 0 || xx >= n || yy >= n)
                        continue;
                    float c = img::coverage(img::sdSegment(xx + 0.5f, yy + 0.5f, px, py, x, y) - hw, 1.0f);
                    // A later blade takes over a pixel's shade only where its coverage beats half
                    // the coverage already stored, so blades drawn later appear in front. `cover`
                    // keeps the maximum.
                    if (c > cover.at(xx, yy) * 0.5f && c > 0.0f) {
                        cover.at(xx, yy) = std::max(cover.at(xx, yy), c);
                        // Shade mixes the blade's tone with height, so tips come out lighter.
                        shade.at(xx, yy) = tone * 0.5f + 0.5f * t;
                    }
                }
            px = x;
            py = y;
        }
    }
    return makeImage(n, n, [&](float, float, int x, int y) {
        Color c = img::mix(Color::hex(0x1d3112), Color::hex(0x8aa848), clamp01(shade.at(x, y)));
        return c.withAlpha(cover.at(x, y));
    });
}

Image scanlines()
{
    // Every other row darker: a multiply between 0.84 and 1.
    const int w = 4, h = 512;
    // Odd rows are 0.84 and even rows 1. With an even height and a width of 4, the picture tiles
    // in both directions.
    return makeImage(w, h, [](float, float, int, int y) { return Color::gray((y & 1) ? 0.84f : 1.0f); });
}

} // namespace contentgen::textures
