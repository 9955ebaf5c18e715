/*
 * Provides image operations on Field and Image grids: colour ramp lookup, a blur built from
 * repeated box passes, normal maps from heights, signed distances for circles, segments and
 * rounded boxes, and stamping soft shapes into fields. The blur runs boxPass along every row and
 * then every column, three times over, through blurGrid. The stamp functions visit only the square
 * around a shape through around, and combine each pixel's coverage from the signed distance with
 * the value already there. fadeBorders scales colour, alpha or both by smoothsteps of the distance
 * to the nearest edge.
 */
#include "image/Ops.h"

#include <cmath>

namespace contentgen::img {

// Stops are searched in stored order and read as ascending positions. The first stop at or above t
// is mixed with the one before it. Example: stops {0, A}, {0.5, B}, {1, C} and t = 0.75 give i =
// 2, span 0.5 and fraction 0.5, so the result is halfway from B to C. Below the first stop or
// above the last, the end colour is returned.
Color Ramp::operator()(float t) const
{
    if (stops_.empty())
        return Color();
    if (t <= stops_.front().first)
        return stops_.front().second;
    for (size_t i = 1; i < stops_.size(); ++i) {
        if (t <= stops_[i].first) {
            const auto& a = stops_[i - 1];
            const auto& b = stops_[i];
            float span = b.first - a.first;
            // Two stops at the same position give span 0, and then t takes b's colour directly
            // instead of dividing by zero.
            return mix(a.second, b.second, span > 0 ? (t - a.first) / span : 1.0f);
        }
    }
    return stops_.back().second;
}

namespace {

// One box pass of width 2r+1 over n samples with the given stride.
template <class T>
void boxPass(T* data, int n, int stride, int r, bool wrap, std::vector<T>& tmp)
{
    // Results go to tmp so that the running sum keeps reading unblurred inputs. Writing in place
    // would feed blurred values back into the window.
    tmp.resize(n);
    auto get = [&](int i) -> const T& {
        i = wrap ? wrapIndex(i, n) : std::clamp(i, 0, n - 1);
        return data[static_cast<size_t>(i) * stride];
    };
    // Multiplying a sample by zero yields a zero of type T using only the operators the loop
    // already needs, so the same code serves float and Color.
    T sum = get(-r) * 0.0f;
    // The first window is centred on sample 0 and spans -r..r; indices off the ends are wrapped or
    // clamped by get.
    for (int i = -r; i <= r; ++i)
        sum = sum + get(i);
    // The average weight: r = 2 gives a 5-sample window and inv = 0.2.
    float inv = 1.0f / (2 * r + 1);
    for (int i = 0; i < n; ++i) {
        tmp[i] = sum * inv;
        // The window slides by adding the sample entering at i+r+1 and removing the one leaving at
        // i-r, so each output costs the same whatever r is. With r = 1, the window for i = 0 is
        // -1..1, and the next one adds 2 and drops -1.
        sum = sum + get(i + r + 1) - get(i - r);
    }
    for (int i = 0; i < n; ++i)
        data[static_cast<size_t>(i) * stride] = tmp[i];
}

template <class T>
void blurGrid(std::vector<T>& v, int w, int h, float radius, bool wrap)
{
    // Three box passes of radius r approximate a Gaussian of sigma ~ r.
    int r = std::max(1, static_cast<int>(std::lround(radius * 0.8f)));
    // One scratch buffer is reused by every pass to avoid reallocating.
    std::vector<T> tmp;
    for (int pass = 0; pass < 3; ++pass) {
        // Rows are contiguous (stride 1), while columns start at &v[x] and step by w. Each pass
        // blurs horizontally and then vertically.
        for (int y = 0; y < h; ++y)
            boxPass(&v[static_cast<size_t>(y) * w], w, 1, r, wrap, tmp);
        for (int x = 0; x < w; ++x)
            boxPass(&v[x], h, w, r, wrap, tmp);
    }
}

} // namespace

void blur(Field& f, float radius, bool wrap)
{
    // A zero or negative radius leaves the field untouched, while any positive radius blurs by at
    // least r = 1: radius 0.3 rounds to 0 and is raised to 1, and radius 5 gives r = 4, a 9-wide
    // box.
    if (radius <= 0.0f)
        return;
    blurGrid(f.values(), f.width(), f.height(), radius, wrap);
}

void blur(Image& im, float radius, bool wrap)
{
    if (radius <= 0.0f)
        return;
    blurGrid(im.pixels(), im.width(), im.height(), radius, wrap);
}

Image heightToNormal(const Field& height, float strength)
{
    // The output has the height field's size; every pixel is written in the loop below.
    Image out(height.width(), height.height());
    for (int y = 0; y < height.height(); ++y)
        for (int x = 0; x < height.width(); ++x) {
            // Picture rows run downwards; the normal's y runs up.
            float dx = (height.atWrap(x + 1, y) - height.atWrap(x - 1, y)) * 0.5f * strength;
            // Central differences span two pixels, hence the 0.5. Samples use atWrap, so the map
            // tiles seamlessly.
            float dy = (height.atWrap(x, y - 1) - height.atWrap(x, y + 1)) * 0.5f * strength;
            // The surface normal is (-dx, -dy, 1) before normalising. A flat area gives (0, 0, 1),
            // which encodes as (0.5, 0.5, 1).
            float nx = -dx, ny = -dy, nz = 1.0f;
            float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            out.at(x, y) = Color(0.5f + 0.5f * nx / len, 0.5f + 0.5f * ny / len, 0.5f + 0.5f * nz / len);
        }
    return out;
}

float sdCircle(float px, float py, float cx, float cy, float r)
{
    // Example: a point at (3, 4) from the centre with r = 2 gives 5 - 2 = 3; points inside give
    // negative values.
    return std::hypot(px - cx, py - cy) - r;
}

float sdSegment(float px, float py, float ax, float ay, float bx, float by)
{
    float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
    float len2 = bax * bax + bay * bay;
    // h is the closest point's parameter along a→b, clamped to [0, 1] so the segment ends are
    // round. A zero-length segment falls back to the distance from a.
    float h = len2 > 0 ? clamp01((pax * bax + pay * bay) / len2) : 0.0f;
    return std::hypot(pax - bax * h, pay - bay * h);
}

float sdBox(float px, float py, float cx, float cy, float hx, float hy, float round)
{
    // Shrinking the half extents by round and subtracting round at the end rounds the corners. dx
    // and dy are positive only outside the box along that axis.
    float dx = std::fabs(px - cx) - (hx - round), dy = std::fabs(py - cy) - (hy - round);
    float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    // Outside, the hypot of the positive parts applies; inside, the term is the larger negative
    // axis distance. Example: half size 2x1 at the origin with round 0 and point (3, 0) gives dx =
    // 1, dy = -1, so 1 + 0 = 1.
    return std::hypot(ox, oy) + std::min(std::max(dx, dy), 0.0f) - round;
}

namespace {

// Calls fn(x, y, px, py) for every pixel within `reach` of (cx, cy); px, py
// is the pixel centre moved next to the shape when wrapping.
template <class Fn>
void around(Field& f, float cx, float cy, float reach, bool wrap, Fn&& fn)
{
    // The bounds are widened to whole pixels by floor and ceil. Pixels are then handed to fn by
    // their centres, x + 0.5.
    int x0 = static_cast<int>(std::floor(cx - reach)), x1 = static_cast<int>(std::ceil(cx + reach));
    int y0 = static_cast<int>(std::floor(cy - reach)), y1 = static_cast<int>(std::ceil(cy + reach));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int tx = x, ty = y;
            // With wrap, only the written cell is wrapped; px and py stay unwrapped, so the
            // distance is measured as if the shape reached across the tile edge. Without wrap,
            // pixels off the field are skipped.
            if (wrap) {
                tx = wrapIndex(x, f.width());
                ty = wrapIndex(y, f.height());
            } else if (x < 0 || y < 0 || x >= f.width() || y >= f.height()) {
                continue;
            }
            fn(f.at(tx, ty), x + 0.5f, y + 0.5f);
        }
}

} // namespace

void stampDisc(Field& f, float cx, float cy, float r, float soft, float value, bool wrap)
{
    around(f, cx, cy, r + soft, wrap, [&](float& dst, float px, float py) {
        // Coverage is added, so overlapping discs sum and can exceed value.
        dst += value * coverage(sdCircle(px, py, cx, cy, r), soft);
    });
}

void stampSegment(Field& f, float ax, float ay, float bx, float by, float hw, float soft, float value, bool wrap)
{
    float cx = 0.5f * (ax + bx), cy = 0.5f * (ay + by);
    // Measured from the midpoint, half the length plus the half width plus the soft edge reaches
    // every pixel the capsule can touch.
    float reach = 0.5f * std::hypot(bx - ax, by - ay) + hw + soft;
    around(f, cx, cy, reach, wrap, [&](float& dst, float px, float py) {
        float c = value * coverage(sdSegment(px, py, ax, ay, bx, by) - hw, soft);
        // Taking the maximum keeps joints of chained segments from brightening where their ends
        // overlap.
        dst = std::max(dst, c);
    });
}

void stampGlow(Field& f, float cx, float cy, float sigma, float reach, float value, bool wrap)
{
    around(f, cx, cy, reach, wrap, [&](float& dst, float px, float py) {
        float d = std::hypot(px - cx, py - cy);
        // The Gaussian falloff exp(-(d/sigma)^2) is multiplied by a fade that is 1 up to 0.6 *
        // reach and 0 at reach, so the glow ends without a visible ring.
        float g = std::exp(-(d * d) / (sigma * sigma)) * (1.0f - smoothstep(0.6f * reach, reach, d));
        dst += value * g;
    });
}

namespace {
float borderWindow(int x, int y, int w, int h, float margin)
{
    // These are the distances from the pixel centre to the nearer vertical and nearer horizontal
    // edge: with w = 10, x = 0 and x = 9 both give 0.5.
    float dx = std::min(x + 0.5f, w - x - 0.5f), dy = std::min(y + 0.5f, h - y - 0.5f);
    // Taking the product makes corners fade along both axes.
    return smoothstep(0.0f, margin, dx) * smoothstep(0.0f, margin, dy);
}
} // namespace

void fadeBorders(Image& im, float margin, bool colourToo, bool alphaToo)
{
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            float k = borderWindow(x, y, im.width(), im.height(), margin);
            Color& c = im.at(x, y);
            // The colour scaling keeps alpha, and the alpha scaling keeps the colour; with both
            // flags set, both are scaled by the same k.
            if (colourToo)
                c = Color(c.r * k, c.g * k, c.b * k, c.a);
            if (alphaToo)
                c.a *= k;
        }
}

} // namespace contentgen::img
