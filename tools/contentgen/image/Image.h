#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace contentgen::img {

inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float smoothstep(float e0, float e1, float x)
{
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}
// x mod m into [0, m) for any sign of x.
inline int wrapIndex(int x, int m)
{
    int r = x % m;
    return r < 0 ? r + m : r;
}
inline float fract(float x) { return x - std::floor(x); }

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static Color gray(float v, float a = 1.0f) { return {v, v, v, a}; }
    // 0xRRGGBB, opaque.
    static Color hex(uint32_t rgb)
    {
        return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1.0f};
    }

    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    // Scales the colour channels only.
    Color rgbScaled(float s) const { return {r * s, g * s, b * s, a}; }
    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    float luminance() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

inline Color mix(const Color& a, const Color& b, float t) { return a + (b - a) * t; }
// Additive light: adds the colour channels, keeps the alpha of a.
inline Color addLight(const Color& a, const Color& b, float s = 1.0f)
{
    return {a.r + b.r * s, a.g + b.g * s, a.b + b.b * s, a.a};
}

// A single-channel float picture: heights, masks, coverage.
class Field {
public:
    Field() = default;
    Field(int w, int h, float fill = 0.0f) : w_(w), h_(h), v_(static_cast<size_t>(w) * h, fill) {}

    int width() const { return w_; }
    int height() const { return h_; }
    float& at(int x, int y) { return v_[static_cast<size_t>(y) * w_ + x]; }
    float at(int x, int y) const { return v_[static_cast<size_t>(y) * w_ + x]; }
    float atWrap(int x, int y) const { return at(wrapIndex(x, w_), wrapIndex(y, h_)); }
    float atClamp(int x, int y) const
    {
        return at(std::clamp(x, 0, w_ - 1), std::clamp(y, 0, h_ - 1));
    }
    std::vector<float>& values() { return v_; }
    const std::vector<float>& values() const { return v_; }

    // Rescales the values linearly so that they span [lo, hi].
    void normalize(float lo = 0.0f, float hi = 1.0f);

private:
    int w_ = 0, h_ = 0;
    std::vector<float> v_;
};

// An RGBA float picture, top row first. Values are display values in [0, 1].
class Image {
public:
    Image() = default;
    Image(int w, int h, Color fill = Color(0, 0, 0, 1)) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}

    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return px_.empty(); }
    Color& at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
    const Color& at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
    Color atClamp(int x, int y) const
    {
        return at(std::clamp(x, 0, w_ - 1), std::clamp(y, 0, h_ - 1));
    }
    Color atWrap(int x, int y) const { return at(wrapIndex(x, w_), wrapIndex(y, h_)); }
    // Bilinear sample in pixel units (pixel centres at integer + 0.5), wrapping.
    Color sampleWrap(float x, float y) const;
    std::vector<Color>& pixels() { return px_; }
    const std::vector<Color>& pixels() const { return px_; }

    // Fills every pixel from f(x, y).
    template <class F>
    void fill(F&& f)
    {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                at(x, y) = f(x, y);
    }

    // Copies src into this picture with its top left corner at (x, y),
    // blending by src's alpha ("over"); parts outside are cut.
    void blit(const Image& src, int x, int y);
    // Box-filtered copy at the given size.
    Image resized(int w, int h) const;
    // Half size with 2x2 averaging (each side at least 1).
    Image halved() const;

private:
    int w_ = 0, h_ = 0;
    std::vector<Color> px_;
};

} // namespace contentgen::img
