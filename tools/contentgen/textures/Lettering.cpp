// The title logo, the greetings sheet, and the loading picture with its
// small copy for the setup dialog.

#include "image/Text.h"
#include "textures/Generators.h"
#include "textures/Util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace contentgen::textures {

using img::Color;
using img::Field;
using img::Font;
using img::Image;
using img::clamp01;
using img::smoothstep;

namespace {

// Glow colour for glowingText only; titlePicture and shade write the same three values as
// literals, so changing this constant alone changes the logo and the greetings but not the loading
// picture.
const Color kOrange(0.94f, 0.42f, 0.07f);

// Keeps one Font per style for the whole run, found again by comparing resolved paths. A font that
// fails to load is reported once on stderr but is still stored and returned, so later calls with
// that style get the same unloaded font without a second message. unique_ptr keeps every returned
// reference valid when the vector grows.
const Font& font(const char* style)
{
    static std::vector<std::unique_ptr<Font>> fonts;
    for (const auto& f : fonts)
        if (f->path() == img::dejavuPath(style))
            return *f;
    fonts.push_back(std::make_unique<Font>(img::dejavuPath(style)));
    if (!fonts.back()->ok())
        std::fprintf(stderr, "contentgen: cannot read the font %s (fonts-dejavu-core)\n", fonts.back()->path().c_str());
    return *fonts.back();
}

// Draws text centred on x.
void centred(Field& f, const Font& font, const std::string& text, float x, float baseline, float size, float tracking = 0.0f)
{
    // measure gives the advance width at this size and tracking, so the pen starts half that width
    // left of x. For example, text 300 pixels wide centred on 256 starts at 106.
    font.draw(f, text, x - 0.5f * font.measure(text, size, tracking), baseline, size, tracking);
}

// Glowing lettering: white-hot strokes in an orange glow, on black;
// alpha covers strokes and glow.
Image glowingText(const Field& cover, float glowRadius, float glowStrength)
{
    // The glow is a blurred copy of the stroke coverage; the strokes themselves stay sharp in
    // cover.
    Field glow = cover;
    img::blur(glow, glowRadius, false);
    Image out(cover.width(), cover.height());
    for (int y = 0; y < cover.height(); ++y)
        for (int x = 0; x < cover.width(); ++x) {
            // c is stroke coverage in [0, 1]; g is the blurred coverage times the strength,
            // clamped so a strong glow cannot overshoot.
            float c = cover.at(x, y), g = clamp01(glow.at(x, y) * glowStrength);
            // Where there is no glow, the orange is scaled to black. Stroke coverage then blends
            // toward the warm white, so stroke centres end up white-hot over an orange halo.
            Color col = img::mix(kOrange.rgbScaled(g), Color(1.0f, 0.96f, 0.88f), c);
            // Alpha covers the strokes fully and the glow at 85%. For example, c = 0 and g = 0.5
            // give alpha 0.425.
            out.at(x, y) = Color(col.r, col.g, col.b, clamp01(c + 0.85f * g));
        }
    return out;
}

} // namespace

// A 512 x 256 sheet with the large title set at baseline 150 in 150-pixel type and the spaced-out
// group line at baseline 205 in 30-pixel type. It gets the wider glow (radius 10, strength 1.6),
// and then its borders are faded over 12 pixels so the glow never reaches the edge.
Image logo()
{
    const int w = 512, h = 256;
    Field cover(w, h);
    centred(cover, font("DejaVuSans-Bold"), "Orvo", w * 0.5f, 150, 150, 2.0f);
    centred(cover, font("DejaVuSans"), "B R I S K L A B", w * 0.5f, 205, 30, 1.0f);
    Image out = glowingText(cover, 10.0f, 1.6f);
    img::fadeBorders(out, 12.0f, true, true);
    return out;
}

const std::vector<std::string>& greetedGroups()
{
    // The order of this list is the row order used by greetingSetting and greetings, and its size
    // sets the greetings sheet's height.
    static const std::vector<std::string> names = {"Halcyon Drift", "Ferrosonic", "Kvantum Loop", "Nocturne Nine",
                                                   "Vektorhaus",    "Grimsteel",  "Lumen Oktav",  "Rustwerk"};
    return names;
}

GreetingSetting greetingSetting(size_t k)
{
    // Eight rows of 64 pixels, row k (from the top) greeting group k, set
    // as large as fits and centred.
    const int w = kGreetingsWidth, row = kGreetingsRow;
    // The list is indexed without a bounds check, so k must be below greetedGroups().size().
    const std::string& name = greetedGroups()[k];
    const Font& f = font(kGreetingsFont);
    // Starts at 44 pixels and shrinks one pixel at a time until the name fits in w - 48 = 464
    // pixels, which keeps at least 24 pixels clear on each side. Short names stay at 44.
    float size = 44.0f;
    while (f.measure(name, size, kGreetingsTracking) > w - 48)
        size -= 1.0f;
    // Left edge that centres the measured text on the sheet's middle column.
    const float x = w * 0.5f - 0.5f * f.measure(name, size, kGreetingsTracking);
    // Baseline = row top + half a row + 0.36 of the size, which drops the text so its body sits
    // about the row's centre. For example, k = 2 at size 44 gives 128 + 32 + 15.84 = 175.84.
    return {size, x, k * row + row * 0.5f + size * 0.36f};
}

Image greetings()
{
    const auto& names = greetedGroups();
    // 64 pixels per group; with the eight groups the sheet is 512 tall, square as the header
    // requires.
    Field cover(kGreetingsWidth, kGreetingsRow * static_cast<int>(names.size()));
    const Font& f = font(kGreetingsFont);
    const int w = kGreetingsWidth, row = kGreetingsRow;
    for (size_t k = 0; k < names.size(); ++k) {
        // The same setting the 3-D greetings are textured from, so the drawn text and the texture
        // coordinates agree.
        const GreetingSetting s = greetingSetting(k);
        f.draw(cover, names[k], s.x, s.baseline, s.size, kGreetingsTracking);
    }
    // A tighter glow than the logo's (radius 5), because each row is only 64 pixels tall.
    Image out = glowingText(cover, 5.0f, 1.3f);
    // Keep each row clear at its top and bottom, so rows do not bleed.
    for (int y = 0; y < out.height(); ++y) {
        // Pixel centre measured from the top of its own row, from 0.5 to 63.5.
        float ly = (y % row) + 0.5f;
        // Goes to zero over the first and last 6 pixels of every row, so one row's glow cannot
        // spill into the next when the sheet is cut into rows.
        float k = smoothstep(0.0f, 6.0f, ly) * smoothstep(0.0f, 6.0f, row - ly);
        for (int x = 0; x < w; ++x) {
            // The same fade across the first and last 8 columns.
            float kx = smoothstep(0.0f, 8.0f, x + 0.5f) * smoothstep(0.0f, 8.0f, w - x - 0.5f);
            Color& c = out.at(x, y);
            // Alpha is scaled too, so the faded margins become transparent as well as dark.
            c = Color(c.r * k * kx, c.g * k * kx, c.b * k * kx, c.a * k * kx);
        }
    }
    return out;
}

// ---------------------------------------------------------------- loading picture

namespace {

// A minimal 3-vector used only by the loading picture's ray tracer.
struct V3 {
    float x, y, z;
    V3 operator+(V3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3 operator-(V3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3 operator*(float s) const { return {x * s, y * s, z * s}; }
};
inline float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Divides by the length, so the input must be non-zero; every vector normalised here is a non-zero
// constant, a difference of distinct points, or a camera ray.
inline V3 norm(V3 v) { return v * (1.0f / std::sqrt(dot(v, v))); }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A metal cube turned about the vertical axis.
struct Box {
    V3 centre;
    float half, turn;
};

// Each entry is {centre, half size, turn in radians about y}. Most centres have y equal to their
// half size, so those cubes rest on the ground plane y = 0; the cube at height 1.5 with half size
// 0.3 hangs above it. A box's index here is what Hit::box records.
const Box kBoxes[] = {
    {{0.0f, 0.75f, 0.0f}, 0.75f, 0.6f},    {{-2.3f, 0.5f, -1.2f}, 0.5f, 0.25f}, {{1.9f, 0.4f, 1.3f}, 0.4f, -0.5f},
    {{2.9f, 0.6f, -2.6f}, 0.6f, 0.1f},     {{-3.8f, 0.7f, -3.8f}, 0.7f, 0.7f},  {{-1.1f, 0.28f, 2.3f}, 0.28f, 1.1f},
    {{2.5f, 1.5f, -0.8f}, 0.3f, 0.45f},   {{-0.4f, 0.45f, -5.5f}, 0.45f, 0.9f}, {{4.6f, 0.5f, 0.4f}, 0.5f, 0.3f},
};

// t = 1e30 means nothing was hit; shade treats t > 1e29 as sky. u and v are texture coordinates on
// the face or the ground that was hit.
struct Hit {
    float t = 1e30f;
    int box = -1; // -1: ground
    V3 normal{0, 1, 0};
    float u = 0, v = 0;
};

// Slab test in the box's own frame. It writes hit only when this box is nearer than what hit
// already holds, so calling it for every box in turn leaves the nearest one. Returns whether hit
// was updated.
bool hitBox(const Box& b, V3 o, V3 d, Hit& hit, int index)
{
    float c = std::cos(b.turn), s = std::sin(b.turn);
    // Rotates a world offset by the box's turn about y, putting the box axis-aligned at the origin
    // with faces at ±half.
    auto toLocal = [&](V3 p) { return V3{c * p.x - s * p.z, p.y, s * p.x + c * p.z}; };
    V3 lo = toLocal(o - b.centre), ld = toLocal(d);
    float tmin = -1e30f, tmax = 1e30f;
    int axis = 0;
    float sign = 1;
    const float lp[3] = {lo.x, lo.y, lo.z}, dp[3] = {ld.x, ld.y, ld.z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces misses if its origin lies outside the slab;
        // otherwise the slab sets no limit on t.
        if (std::fabs(dp[i]) < 1e-8f) {
            if (std::fabs(lp[i]) > b.half)
                return false;
            continue;
        }
        // Ray distances to the -half and +half planes on this axis.
        float t0 = (-b.half - lp[i]) / dp[i], t1 = (b.half - lp[i]) / dp[i];
        // Without a swap the ray enters through the -half plane, so that face's normal is
        // negative; after the swap it enters through +half and the normal is positive.
        float sg = -1.0f;
        if (t0 > t1) {
            std::swap(t0, t1);
            sg = 1.0f;
        }
        // The latest entry over all axes is where the ray enters the box, so its axis and sign
        // name the face that was hit.
        if (t0 > tmin) {
            tmin = t0;
            axis = i;
            sign = sg;
        }
        tmax = std::min(tmax, t1);
    }
    // Rejects the ray when the slabs do not overlap, when the entry point is behind the origin or
    // within 1e-4 of it (so shadow rays do not re-hit their own face, and rays starting inside a
    // box see nothing), or when the box is no nearer than the current hit.
    if (tmin > tmax || tmin < 1e-4f || tmin >= hit.t)
        return false;
    V3 p = lo + ld * tmin;
    const float pp[3] = {p.x, p.y, p.z};
    float nl[3] = {0, 0, 0};
    nl[axis] = sign;
    // Back to world: the inverse turn.
    hit.normal = {c * nl[0] + s * nl[2], nl[1], -s * nl[0] + c * nl[2]};
    hit.t = tmin;
    hit.box = index;
    // The two axes other than the face's normal span the face. Each local coordinate in [-half,
    // half] maps to [0, 1]. For example, half = 0.5 and coordinate 0.25 give 0.75.
    int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
    hit.u = pp[a1] / (2 * b.half) + 0.5f;
    hit.v = pp[a2] / (2 * b.half) + 0.5f;
    return true;
}

Hit trace(V3 o, V3 d)
{
    Hit hit;
    // The ground plane y = 0 can only be hit by rays going down; t = -o.y / d.y. For example, o.y
    // = 1.5 and d.y = -0.5 give t = 3.
    if (d.y < -1e-6f) {
        hit.t = -o.y / d.y;
        V3 p = o + d * hit.t;
        // The ground texture repeats every 1 / 0.3 ≈ 3.3 world units, since sampleUV wraps.
        hit.u = p.x * 0.3f;
        hit.v = p.z * 0.3f;
    }
    // Every box is tested against the ground hit already in hit, so the nearest surface of all
    // wins.
    for (int i = 0; i < static_cast<int>(sizeof(kBoxes) / sizeof(kBoxes[0])); ++i)
        hitBox(kBoxes[i], o, d, hit, i);
    return hit;
}

// Samples a tiling picture at texture coordinates (u, v).
Color sampleUV(const Image& im, float u, float v)
{
    // u and v are in texture repeats; sampleWrap tiles past [0, 1), so ground coordinates can grow
    // without bound.
    return im.sampleWrap(u * im.width(), v * im.height());
}

// Building these generates two full materials and the backdrop. titleScene keeps a single
// instance, so the large picture and the dialog's small one share them.
struct TitleScene {
    Material sandM = sand();
    Material metal = metalCubeSide();
    Image backdrop = mountains();
};

const TitleScene& titleScene()
{
    // Function-local static: built on the first call, then reused.
    static const TitleScene scene;
    return scene;
}

Color shade(const TitleScene& sc, V3 o, V3 d)
{
    const V3 sun = norm({0.75f, 0.38f, 0.3f});
    const Color sunC = Color(0.94f, 0.42f, 0.07f).rgbScaled(2.4f);
    const Color skyC = Color(0.8f, 0.9f, 1.0f).rgbScaled(0.22f);
    // A cool white lamp from the left fills the faces the sun misses.
    const V3 fill = norm({-0.8f, 0.5f, 0.4f});
    const Color fillC = Color(0.8f, 0.9f, 1.0f).rgbScaled(0.4f);
    const Color haze(0.3f, 0.17f, 0.1f);
    Hit h = trace(o, d);
    // Sky when nothing is hit, or when only ground beyond 60 units is hit; boxes are shaded at any
    // distance. The backdrop's u comes from the ray's bearing: atan2 over 2π plus 0.5 lies in [0,
    // 1]. It is doubled, so the backdrop, which repeats across, goes round the view twice.
    if (h.t > 1e29f || (h.box < 0 && h.t > 60.0f)) {
        float u = std::atan2(d.x, -d.z) / (2.0f * 3.14159265f) + 0.5f;
        // A level ray reads v = 0.78, and looking up lowers v toward the top of the backdrop,
        // clamped to [0, 1].
        float v = clamp01(0.78f - std::asin(d.y) * 1.6f);
        // Scaling v by 0.999 keeps v·height just under the picture's height, so a clamped 1 does
        // not wrap round to the top row.
        Color bg = sampleUV(sc.backdrop, u * 2.0f, v * 0.999f);
        // The weight runs from 0.3 just below the horizon to 1.0 once d.y passes 0.06, so the low
        // sky fades into the haze colour.
        return img::mix(haze, bg, smoothstep(-0.02f, 0.06f, d.y) * 0.7f + 0.3f);
    }
    V3 p = o + d * h.t;
    Color albedo, spec;
    // Box faces read the metal material over their whole face in [0, 1]; the ground reads the sand
    // tiling.
    if (h.box < 0) {
        albedo = sampleUV(sc.sandM.diffuse, h.u, h.v);
        spec = sampleUV(sc.sandM.specular, h.u, h.v);
    } else {
        albedo = sampleUV(sc.metal.diffuse, h.u, h.v);
        spec = sampleUV(sc.metal.specular, h.u, h.v);
    }
    float ndl = std::max(0.0f, dot(h.normal, sun));
    // The shadow ray starts 1e-3 off the surface along the normal. The point is lit only if that
    // ray reaches the sky; faces turned from the sun are never lit.
    float lit = ndl > 0 && trace(p + h.normal * 1e-3f, sun).t > 1e29f ? 1.0f : 0.0f;
    // Sun shadows on the ground reach no further than the horizon.
    if (ndl > 0 && lit == 0.0f && trace(p + h.normal * 1e-3f, sun).box < 0)
        lit = 1.0f;
    // Mirror of the view ray about the normal, for the sun's specular highlight.
    V3 refl = d - h.normal * (2.0f * dot(d, h.normal));
    // Phong-style highlight with exponent 30. The specular maps are gray, so only the red channel
    // is read, then tripled.
    float sp = std::pow(std::max(0.0f, dot(refl, sun)), 30.0f) * spec.r * 3.0f;
    // Sky light from how far the normal faces up: 1 on top, 0.5 on the sides, 0 underneath.
    float skyDot = 0.5f + 0.5f * h.normal.y;
    float fillDot = std::max(0.0f, dot(h.normal, fill));
    // Sun, fill and sky are summed and multiplied by the albedo. The small constant keeps faces
    // that none of the lights reach from going fully black.
    Color c = albedo * (sunC.rgbScaled(ndl * lit) + fillC.rgbScaled(fillDot) + skyC.rgbScaled(skyDot) +
                        Color(0.05f, 0.04f, 0.04f));
    // The highlight is added in the sun's colour and only where the sun is not shadowed.
    c = img::addLight(c, sunC, sp * lit);
    // Exponential fog: at distance 20, 1 - exp(-0.7) ≈ 0.50 of the colour becomes haze.
    float fog = 1.0f - std::exp(-h.t * 0.035f);
    return img::mix(c, haze, fog);
}

} // namespace

// Ray traces the scene with 2 x 2 samples per pixel, adds bloom and a vignette, then lays the
// glowing title, the group line and, on larger pictures, a "loading" line and scanlines over it.
// Every text size is scaled by width / 1024, so one call serves both the full picture and the
// dialog's copy.
Image titlePicture(int width, int height)
{
    const TitleScene& sc = titleScene();
    const V3 eye{0.6f, 1.5f, 7.2f}, target{-0.3f, 0.9f, 0.0f};
    // Camera basis: right is fwd × world up and up is right × fwd. Both are unit length and at
    // right angles to fwd, because fwd is never vertical here.
    V3 fwd = norm(target - eye), right = norm(cross(fwd, {0, 1, 0})), up = cross(right, fwd);
    // Vertical field of view of 48 degrees; horizontal spread is scaled by the aspect ratio.
    const float tanHalf = std::tan(0.5f * 48.0f * 3.14159265f / 180.0f), aspect = static_cast<float>(width) / height;
    Image out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Color sum(0, 0, 0, 0);
            for (int sy = 0; sy < 2; ++sy)
                for (int sx = 0; sx < 2; ++sx) {
                    // Subsamples sit at 0.25 and 0.75 of the pixel in each direction and are
                    // mapped to [-1, 1], then to the image plane. py is flipped so row 0 is the
                    // top.
                    float px = ((x + 0.25f + 0.5f * sx) / width * 2.0f - 1.0f) * tanHalf * aspect;
                    float py = (1.0f - (y + 0.25f + 0.5f * sy) / height * 2.0f) * tanHalf;
                    sum = sum + shade(sc, eye, norm(fwd + right * px + up * py));
                }
            // Average of the four samples.
            out.at(x, y) = sum * 0.25f;
        }
    // Bloom from the bright parts, then a vignette.
    Image bloom = out;
    for (Color& c : bloom.pixels())
        c = Color(std::max(0.0f, c.r - 0.7f), std::max(0.0f, c.g - 0.7f), std::max(0.0f, c.b - 0.7f));
    // The blur radius grows with the picture: 12.8 pixels at width 1024, 3.2 at width 256.
    img::blur(bloom, width / 80.0f, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float dx = (x + 0.5f) / width - 0.5f, dy = (y + 0.5f) / height - 0.5f;
            // 1 at the centre, falling to 1 - 0.9 · 0.5 = 0.55 in the corners.
            float vignette = 1.0f - 0.9f * (dx * dx + dy * dy);
            Color c = img::addLight(out.at(x, y), bloom.at(x, y), 0.8f).rgbScaled(vignette);
            out.at(x, y) = Color(clamp01(c.r), clamp01(c.g), clamp01(c.b));
        }

    // Title and group over the sky.
    const float k = width / 1024.0f;
    Field cover(width, height);
    centred(cover, font("DejaVuSans-Bold"), "Orvo", width * 0.5f, 190 * k, 170 * k, 4 * k);
    // The group's name stays legible on the dialog's small copy.
    const float groupSize = std::max(34.0f * k, 12.0f);
    centred(cover, font(k < 0.5f ? "DejaVuSans-Bold" : "DejaVuSans"), "B R I S K L A B", width * 0.5f,
            190 * k + 1.8f * groupSize, groupSize, 2 * k);
    Field small(width, height);
    // The "loading" line, and the scanlines further down, are only drawn when the picture is at
    // least 512 wide.
    if (width >= 512)
        centred(small, font("DejaVuSans"), "loading", width * 0.5f, height - 40 * k, 20 * k, 6 * k);
    Field glow = cover;
    img::blur(glow, 14.0f * k, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Color c = out.at(x, y);
            // The order matters: the glow is added first, then the title strokes are painted over
            // it in warm white, then the "loading" text at 80%.
            c = img::addLight(c, Color(0.94f, 0.42f, 0.07f), 1.6f * glow.at(x, y));
            c = img::mix(c, Color(1.0f, 0.95f, 0.86f), cover.at(x, y));
            c = img::mix(c, Color(0.8f, 0.9f, 1.0f), 0.8f * small.at(x, y));
            // Every third row is darkened to 86% as scanlines.
            if (width >= 512 && (y % 3) == 2)
                c = c.rgbScaled(0.86f);
            out.at(x, y) = Color(clamp01(c.r), clamp01(c.g), clamp01(c.b));
        }
    return out;
}

} // namespace contentgen::textures
