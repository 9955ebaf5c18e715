/*
 * Out-of-line operations on the float pictures: rescaling a Field to a range, wrapped bilinear
 * sampling, alpha "over" blitting, box-filtered resizing and 2x2 halving. The bilinear helper
 * takes a getter, so the caller decides how neighbours past the edge are read; sampleWrap passes
 * atWrap. Pixels are only read and written through at, atWrap and atClamp, in the row-major layout
 * the header defines.
 */
#include "image/Image.h"

namespace contentgen::img {

namespace {

// Bilinear interpolation between the pixels get(x, y) gives, at (x, y) in
// pixel units with pixel centres at integer + 0.5.
template <class T, class Get>
T bilinear(float x, float y, Get&& get)
{
    // Shifting by half a pixel puts pixel centres on whole numbers: x = 1.5 becomes 1.0, so x0 = 1
    // and fx = 0 and pixel 1 is returned exactly; x = 2.0 becomes 1.5 and mixes pixels 1 and 2
    // equally.
    x -= 0.5f;
    y -= 0.5f;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // x0 + 1 and y0 + 1 can lie past the edge, and x0 can be -1 near the left, so the getter must
    // accept any index.
    T a = get(x0, y0), b = get(x0 + 1, y0), c = get(x0, y0 + 1), d = get(x0 + 1, y0 + 1);
    return (a * (1.0f - fx) + b * fx) * (1.0f - fy) + (c * (1.0f - fx) + d * fx) * fy;
}

} // namespace

void Field::normalize(float lo, float hi)
{
    if (v_.empty())
        return;
    auto [mn, mx] = std::minmax_element(v_.begin(), v_.end());
    float a = *mn, b = *mx;
    // A flat field (minimum equals maximum) gets scale 0, so every value becomes lo instead of
    // dividing by zero.
    float scale = b > a ? (hi - lo) / (b - a) : 0.0f;
    for (float& v : v_)
        v = lo + (v - a) * scale;
}

Color Image::sampleWrap(float x, float y) const
{
    return bilinear<Color>(x, y, [this](int xx, int yy) { return atWrap(xx, yy); });
}

void Image::blit(const Image& src, int x, int y)
{
    for (int sy = 0; sy < src.height(); ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= h_)
            continue;
        for (int sx = 0; sx < src.width(); ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= w_)
                continue;
            const Color& s = src.at(sx, sy);
            Color& d = at(dx, dy);
            float a = clamp01(s.a);
            // Colour channels are blended straight by the source alpha, and alpha combines as a +
            // d.a * (1 - a); an opaque source replaces the pixel and alpha 0 leaves it unchanged.
            d = Color(lerp(d.r, s.r, a), lerp(d.g, s.g, a), lerp(d.b, s.b, a), a + d.a * (1.0f - a));
        }
    }
}

Image Image::resized(int w, int h) const
{
    Image out(w, h);
    // Output pixel x averages source columns [floor(x*sx), floor((x+1)*sx)), at least one wide: 10
    // to 4 gives sx = 2.5, so x = 0 covers columns 0-1 and x = 1 covers 2-4; enlarging 4 to 10
    // gives sx = 0.4, and x = 3 reads column 1 alone.
    float sx = static_cast<float>(w_) / w, sy = static_cast<float>(h_) / h;
    for (int y = 0; y < h; ++y) {
        int y0 = static_cast<int>(std::floor(y * sy));
        int y1 = std::max(y0 + 1, static_cast<int>(std::floor((y + 1) * sy)));
        for (int x = 0; x < w; ++x) {
            int x0 = static_cast<int>(std::floor(x * sx));
            int x1 = std::max(x0 + 1, static_cast<int>(std::floor((x + 1) * sx)));
            Color sum(0, 0, 0, 0);
            int n = 0;
            for (int yy = y0; yy < y1 && yy < h_; ++yy)
                for (int xx = x0; xx < x1 && xx < w_; ++xx) {
                    sum = sum + at(xx, yy);
                    ++n;
                }
            // n is zero only when the range starts past the source edge; the clamped pixel at the
            // range start is used then.
            out.at(x, y) = n ? sum * (1.0f / n) : atClamp(x0, y0);
        }
    }
    return out;
}

Image Image::halved() const
{
    int w = std::max(1, w_ / 2), h = std::max(1, h_ / 2);
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The min calls only matter for a side of 1, where both indices are 0; for an odd side
            // of 3 or more the last row or column is left out (width 5 gives 2 pixels from columns
            // 0-3).
            int x0 = std::min(2 * x, w_ - 1), x1 = std::min(2 * x + 1, w_ - 1);
            int y0 = std::min(2 * y, h_ - 1), y1 = std::min(2 * y + 1, h_ - 1);
            out.at(x, y) = (at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1)) * 0.25f;
        }
    return out;
}

} // namespace contentgen::img
