// Seamless materials: every noise below repeats with the picture, and every
// pattern (bricks, tiles, planks, cells) divides the picture evenly.

#include "textures/Generators.h"
#include "textures/Util.h"

#include <cmath>

namespace contentgen::textures {

using img::Cell;
using img::Color;
using img::Field;
using img::Image;
using img::Ramp;
using img::clamp01;
using img::smoothstep;

namespace {

// Used by the sine patterns and scratch angles below.
constexpr float kPi = 3.14159265f;
// Every material here is S x S. The pixel positions written out below (bolts at 64 and 448, seams
// at 64 and 320, rivets every 32) are laid out for the header's 512.
constexpr int S = kMaterialSize;

// Wrapper over fbm with separate cell counts across u and v. The axis with more cells gets finer
// detail, so features stretch along the other axis. For example, 2 across and 160 down gives long
// horizontal streaks.
float anisoNoise(float u, float v, int cellsX, int cellsY, int octaves, uint32_t seed)
{
    img::FbmParams p;
    p.cellsX = cellsX;
    p.cellsY = cellsY;
    p.octaves = octaves;
    return img::fbm(u, v, p, seed);
}

// Distance in pixels from (x, y) to the nearest border of a w x h cell
// whose top left corner is at (x0, y0).
float edgeDistance(float x, float y, float x0, float y0, float w, float h)
{
    // Smallest of the four distances to the cell's sides; it is negative when the point lies
    // outside the cell.
    return std::min(std::min(x - x0, x0 + w - x), std::min(y - y0, y0 + h - y));
}

// Scratches: thin bright lines of random direction, wrapping.
Field scratches(int count, float maxLength, uint32_t seed)
{
    // Each scratch takes five hashed values keyed by its index, field slot and seed, so the same
    // seed always gives the same scratches.
    Field f(S, S);
    for (int i = 0; i < count; ++i) {
        float x = img::hashFloat(i, 0, seed) * S, y = img::hashFloat(i, 1, seed) * S;
        // Angles in [0, π) are enough, because a segment drawn at θ and at θ + π covers the same
        // line.
        float angle = img::hashFloat(i, 2, seed) * kPi;
        // Lengths run from 20% to 100% of maxLength; brightness runs from 0.3 to 1.
        float len = (0.2f + 0.8f * img::hashFloat(i, 3, seed)) * maxLength;
        float value = 0.3f + 0.7f * img::hashFloat(i, 4, seed);
        img::stampSegment(f, x, y, x + std::cos(angle) * len, y + std::sin(angle) * len, 0.35f, 1.0f, value, true);
    }
    return f;
}

// Rust colour from a noise value in [0, 1].
const Ramp& rustRamp()
{
    // Built once on first use and shared by every rusty material; the input is a noise value
    // mapped into [0, 1].
    static const Ramp r{{0.0f, Color::hex(0x2e160b)}, {0.4f, Color::hex(0x6a3214)},
                        {0.75f, Color::hex(0x94501e)}, {1.0f, Color::hex(0xb0703a)}};
    return r;
}

} // namespace

Material sand()
{
    // Height: ripples across v, bent by low-frequency noise and narrowed by pow 1.6, plus dunes
    // and grain. The ripple phase uses whole counts (14 along v, 2 along u), so shifting u or v by
    // 1 changes the phase by whole turns and the sand tiles.
    Field h = makeField(S, S, [](float u, float v, int x, int y) {
        float warp = fbmAt(u, v, 3, 4, 11);
        float ripple = 0.5f + 0.5f * std::sin(2.0f * kPi * (v * 14.0f + u * 2.0f + 1.8f * warp));
        ripple = std::pow(ripple, 1.6f);
        float dunes = fbmAt(u, v, 2, 3, 12);
        return 0.5f * ripple + 0.35f * dunes + 0.08f * grain(x, y, 13);
    });
    Ramp tone{{0.0f, Color::hex(0x5e5141)}, {0.5f, Color::hex(0x8c7a5f)}, {1.0f, Color::hex(0xb5a07e)}};
    Material m;
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        // Wind-polished crests are pale; loose grain gathers darker in the troughs.
        float t = 0.35f + 0.3f * fbmAt(u, v, 6, 5, 14) + 0.7f * (h.at(x, y) - 0.4f);
        Color c = tone(clamp01(t)).rgbScaled(relief(h, x, y, 1.6f));
        float g = grain(x, y, 15);
        // Rare dark and pale grains: grain above 0.985 is darkened, and grain below 0.02 is
        // brightened.
        if (g > 0.985f)
            c = c.rgbScaled(0.55f);
        else if (g < 0.02f)
            c = c.rgbScaled(1.25f);
        return c.rgbScaled(0.92f + 0.16f * grain(x, y, 16));
    });
    m.specular = grayImage(makeField(S, S, [&](float, float, int x, int y) {
        float crest = smoothstep(0.3f, 0.75f, h.at(x, y));
        // A few grains above 0.992 add a strong glint on top of the crest shine.
        float sparkle = grain(x, y, 17) > 0.992f ? 0.7f : 0.0f;
        return 0.04f + 0.3f * crest + sparkle;
    }));
    return m;
}

Image mud()
{
    Field h(S, S);
    // The lambda also fills h as a side effect, so h is complete once wet is built; the image pass
    // below reads h and relies on that order.
    Field wet = makeField(S, S, [&](float u, float v, int x, int y) {
        // Both coordinates are pushed by up to about 0.05 of the tile, so the noise read from the
        // shifted point loses its grid-aligned look.
        float wu = u + 0.05f * fbmAt(u, v, 3, 3, 20), wv = v + 0.05f * fbmAt(u, v, 3, 3, 25);
        h.at(x, y) = 0.5f + 0.5f * fbmAt(wu, wv, 4, 6, 21);
        // The edges are given high-to-low, so wetness rises as the noise falls: pools form only
        // where the noise drops below about -0.05 and are full by -0.12.
        return smoothstep(-0.05f, -0.12f, fbmAt(wu, wv, 3, 4, 22));
    });
    Ramp tone{{0.0f, Color::hex(0x241a12)}, {0.5f, Color::hex(0x3f2f20)}, {1.0f, Color::hex(0x5c4630)}};
    return makeImage(S, S, [&](float u, float v, int x, int y) {
        Cell c = img::worley(u, v, 9, 9, 24, 0.9f);
        // Cracks follow the Worley cell borders where f2 - f1 is small, and only on higher ground
        // (h between 0.3 and 0.6).
        float crack = (1.0f - smoothstep(0.0f, 0.05f, c.f2 - c.f1)) * smoothstep(0.3f, 0.6f, h.at(x, y));
        float w = wet.at(x, y);
        Color base = tone(clamp01(0.5f + 0.5f * fbmAt(u, v, 8, 5, 23)));
        // Cracks darken only dry mud; the (1 - w) factor lets standing water cover them.
        base = base.rgbScaled(relief(h, x, y, 2.0f) * (1.0f - 0.55f * crack * (1.0f - w)));
        // Standing water reflects the sky: lighter, grey, smooth.
        Color water = Color::hex(0x34322e).rgbScaled(0.9f + 0.2f * fbmAt(u, v, 16, 2, 26));
        return img::mix(base, water, 0.85f * w).rgbScaled(0.94f + 0.12f * grain(x, y, 27));
    });
}

Material metalCubeSide()
{
    // A steel plate in a raised frame with four bolts and rusty edges.
    const float frame = 30.0f, groove = 8.0f;
    // Bolt centres sit 64 pixels in from each corner.
    const float boltAt[4][2] = {{64, 64}, {448, 64}, {64, 448}, {448, 448}};
    Field scratch = scratches(140, 90.0f, 30);
    Field height(S, S), rustMask(S, S), boltMask(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float e = edgeDistance(px, py, 0, 0, S, S);
            // The 30-pixel frame stands at 1.0 and the plate at 0.7. The groove is a dip of up to
            // 0.55 centred 4 pixels inside the frame. For example, at e = 34 the height is 0.7 -
            // 0.55 = 0.15.
            float hgt = e < frame ? 1.0f : 0.7f;
            hgt -= 0.55f * (1.0f - smoothstep(0.0f, groove * 0.5f, std::fabs(e - frame - groove * 0.5f)));
            float bolt = 0.0f, streak = 0.0f;
            for (const auto& b : boltAt) {
                float d = std::hypot(px - b[0], py - b[1]);
                // Bolt heads are discs of radius 11 with a soft 2-pixel edge.
                bolt = std::max(bolt, img::coverage(d - 11.0f, 2.0f));
                // Rust runs down from every bolt.
                float dy = py - b[1];
                // A streak runs up to 150 pixels below each bolt, fading linearly with distance
                // and narrowing over 3 to 9 pixels to the side.
                if (dy > 0 && dy < 150)
                    streak = std::max(streak, (1.0f - smoothstep(3.0f, 9.0f, std::fabs(px - b[0]))) * (1.0f - dy / 150.0f));
            }
            // Blends toward 1 + 0.3·sqrt(bolt), so a fully covered bolt stands at 1.3, above the
            // frame.
            hgt = img::lerp(hgt, 1.0f + 0.3f * std::sqrt(std::max(0.0f, 1.0f - (1.0f - bolt))), bolt);
            height.at(x, y) = hgt;
            boltMask.at(x, y) = bolt;
            float u = px / S, v = py / S;
            float n = 0.5f + 0.5f * fbmAt(u, v, 6, 5, 31);
            // Rust favours the outer 70 pixels, the ring within 40 pixels of each bolt, and the
            // streaks. All of these raise r toward the 0.86–1.0 threshold.
            float edge = 1.0f - smoothstep(0.0f, 70.0f, e);
            float around = 0.0f;
            for (const auto& b : boltAt)
                around = std::max(around, 1.0f - smoothstep(10.0f, 40.0f, std::hypot(px - b[0], py - b[1])));
            float r = n + 0.45f * edge + 0.3f * around + 0.5f * streak * (0.6f + 0.4f * n);
            // Bolt heads keep only 30% of the rust that would otherwise reach them.
            rustMask.at(x, y) = smoothstep(0.86f, 1.0f, r) * (1.0f - bolt * 0.7f);
        }
    Material m;
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        float brush = anisoNoise(u, v, 2, 160, 3, 32);
        Color steel = img::mix(Color::hex(0x50565c), Color::hex(0x858c93), clamp01(0.5f + 0.35f * brush + 0.15f * fbmAt(u, v, 4, 4, 33)));
        float hgt = height.at(x, y);
        // Height above 0.95 means frame or bolt; the bolt mask test leaves only the frame.
        if (hgt > 0.95f && boltMask.at(x, y) < 0.5f)
            steel = steel.rgbScaled(0.86f); // the frame is duller than the plate
        steel = img::addLight(steel, Color(1, 1, 1), 0.12f * scratch.at(x, y));
        Color rust = rustRamp()(clamp01(0.5f + 0.6f * fbmAt(u, v, 16, 4, 34)));
        Color c = img::mix(steel, rust, rustMask.at(x, y));
        // The groove round the plate lies in shadow.
        float groove = 0.45f + 0.55f * smoothstep(0.2f, 0.65f, hgt);
        return c.rgbScaled(relief(height, x, y, 1.2f) * groove * (0.95f + 0.1f * grain(x, y, 35)));
    });
    m.specular = grayImage(makeField(S, S, [&](float u, float v, int x, int y) {
        float hgt = height.at(x, y);
        // Same brush noise and seed as the diffuse, so shiny streaks line up with the visible
        // ones.
        float s = 0.55f + 0.15f * anisoNoise(u, v, 2, 160, 3, 32) + 0.35f * scratch.at(x, y);
        if (hgt > 0.95f)
            s -= 0.1f;
        s *= smoothstep(0.15f, 0.6f, hgt);             // nothing shines in the groove
        // Bolts shine toward 0.85, and rust overrides everything, falling to 0.04.
        s = img::lerp(s, 0.85f, boltMask.at(x, y));
        return img::lerp(s, 0.04f, rustMask.at(x, y));
    }));
    return m;
}

Material concrete()
{
    // Formwork joints and tie holes sit clear of the picture's edges.
    const float holes[4][2] = {{128, 192}, {384, 192}, {128, 448}, {384, 448}};
    // Filled by the diffuse pass; the specular pass and the relief loop read them afterwards.
    Field pore(S, S), h(S, S);
    Material m;
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        float mottle = 0.5f + 0.5f * fbmAt(u, v, 4, 6, 41);
        Cell c = img::worley(u, v, 40, 40, 42, 0.9f);
        // Bits 8–15 of the cell id set the pore radius (0.05 to 0.17 in cell units). Only cells
        // whose low byte is below 50 get a pore at all.
        float poreSize = 0.05f + 0.12f * ((c.id >> 8) & 255) / 255.0f;
        float p = (c.id & 255) < 50 ? 1.0f - smoothstep(poreSize * 0.5f, poreSize, c.f1) : 0.0f;
        float py = y + 0.5f;
        // The seam is about 2.5 pixels wide on either side of each joint line.
        float seam = 1.0f - smoothstep(0.5f, 2.5f, std::min(std::fabs(py - 64.0f), std::fabs(py - 320.0f)));
        for (const auto& hl : holes)
            p = std::max(p, img::coverage(std::hypot(x + 0.5f - hl[0], py - hl[1]) - 7.0f, 2.0f));
        // 24 cells across and 2 down give stains that run vertically, and only where the broad
        // noise allows.
        float stain = smoothstep(0.0f, 0.5f, anisoNoise(u, v, 24, 2, 3, 43)) * smoothstep(-0.2f, 0.4f, fbmAt(u, v, 3, 3, 44));
        pore.at(x, y) = std::max(p, seam);
        h.at(x, y) = mottle - 0.6f * pore.at(x, y);
        Color base = img::mix(Color::hex(0x53514d), Color::hex(0x86837c), mottle);
        base = base.rgbScaled((1.0f - 0.4f * stain) * (1.0f - 0.55f * pore.at(x, y)) * (0.93f + 0.14f * grain(x, y, 45)));
        return base;
    });
    m.specular = grayImage(makeField(S, S, [&](float u, float v, int x, int y) {
        return (0.05f + 0.3f * h.at(x, y) + 0.05f * fbmAt(u, v, 16, 3, 46)) * (1.0f - pore.at(x, y));
    }));
    // Relief last, from the finished heights.
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x)
            m.diffuse.at(x, y) = m.diffuse.at(x, y).rgbScaled(relief(h, x, y, 0.8f));
    return m;
}

Material brickWall()
{
    // 8 rows of 64 pixels, each holding 4 bricks of 128 pixels.
    const int rows = 8, perRow = 4;
    const float bh = static_cast<float>(S) / rows, bw = static_cast<float>(S) / perRow;
    Field mortar(S, S), h(S, S);
    std::vector<float> tone(S * S);
    forEachPixel(S, S, [&](float u, float v, int x, int y) {
        int row = static_cast<int>((y + 0.5f) / bh);
        // Odd rows shift by half a brick; fmod wraps the shifted x so a brick cut by the right
        // edge continues on the left.
        float shift = (row & 1) ? bw * 0.5f : 0.0f;
        float bx = std::fmod(x + 0.5f + shift, static_cast<float>(S));
        int col = static_cast<int>(bx / bw);
        float e = edgeDistance(bx, y + 0.5f, col * bw, row * bh, bw, bh);
        float rough = 1.5f * fbmAt(u, v, 32, 3, 50);
        // Mortar covers pixels within about 2 to 4.5 pixels of a brick edge. The noise roughens
        // that distance by up to ±1.5 pixels, so the joints wander.
        float mm = 1.0f - smoothstep(2.0f, 4.5f, e + rough);
        mortar.at(x, y) = mm;
        // Each brick gets a hash from its row and column; every pixel of that brick shares the
        // same 10-bit tone.
        uint32_t id = img::hash(row * 31 + img::wrapIndex(col, perRow), 7, 51);
        tone[y * S + x] = (id & 1023) / 1023.0f;
        h.at(x, y) = (1.0f - mm) * (0.8f + 0.2f * fbmAt(u, v, 16, 4, 52)) + 0.1f * mm * grain(x, y, 53);
    });
    Ramp brick{{0.0f, Color::hex(0x3b1c15)}, {0.35f, Color::hex(0x55281d)}, {0.7f, Color::hex(0x6a3a29)},
               {1.0f, Color::hex(0x564036)}};
    Material m;
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        float t = clamp01(tone[y * S + x] * 0.8f + 0.2f * (0.5f + 0.5f * fbmAt(u, v, 12, 4, 54)));
        Color b = brick(t).rgbScaled(0.9f + 0.2f * grain(x, y, 55));
        Color mo = Color::hex(0x2e2b27).rgbScaled(0.85f + 0.3f * grain(x, y, 56));
        Color c = img::mix(b, mo, mortar.at(x, y));
        // The diffuse and specular compute soot with the same call and seed, so sooty areas are
        // both dark and dull.
        float soot = smoothstep(-0.1f, 0.6f, fbmAt(u, v, 3, 5, 57));
        return c.rgbScaled((1.0f - 0.55f * soot) * relief(h, x, y, 1.5f));
    });
    m.specular = grayImage(makeField(S, S, [&](float u, float v, int x, int y) {
        float soot = smoothstep(-0.1f, 0.6f, fbmAt(u, v, 3, 5, 57));
        return (0.1f + 0.12f * h.at(x, y) + 0.05f * grain(x, y, 58)) * (1.0f - 0.8f * mortar.at(x, y)) * (1.0f - 0.5f * soot);
    }));
    return m;
}

Material tiledWall()
{
    // 8 x 8 tiles of 64 pixels.
    const int tiles = 8;
    const float ts = static_cast<float>(S) / tiles;
    Field grout(S, S), h(S, S), grime(S, S), crack(S, S);
    // A few tiles are cracked.
    for (int i = 0; i < 9; ++i) {
        // Nine cracks on hashed tiles; two can land on the same tile.
        int tx = img::hash(i, 0, 60) % tiles, ty = img::hash(i, 1, 60) % tiles;
        // A crack runs from 3 pixels below a tile's top to 3 above its bottom. Its ends stay 4
        // pixels in from the tile's sides, and its midpoint is pushed up to 10 pixels sideways,
        // giving a bent line.
        float ax = tx * ts + 4 + img::hashFloat(i, 2, 60) * (ts - 8), ay = ty * ts + 3;
        float bx = tx * ts + 4 + img::hashFloat(i, 3, 60) * (ts - 8), by = ty * ts + ts - 3;
        float mx = 0.5f * (ax + bx) + (img::hashFloat(i, 4, 60) - 0.5f) * 20, my = 0.5f * (ay + by);
        img::stampSegment(crack, ax, ay, mx, my, 0.4f, 1.0f, 1.0f, true);
        img::stampSegment(crack, mx, my, bx, by, 0.4f, 1.0f, 1.0f, true);
    }
    forEachPixel(S, S, [&](float u, float v, int x, int y) {
        float lx = std::fmod(x + 0.5f, ts), ly = std::fmod(y + 0.5f, ts);
        float e = edgeDistance(lx, ly, 0, 0, ts, ts);
        // Grout covers about 1.5 to 3 pixels from each tile edge; the height keeps rising until 7
        // pixels, which rounds the tile shoulders.
        grout.at(x, y) = 1.0f - smoothstep(1.5f, 3.0f, e);
        h.at(x, y) = smoothstep(1.5f, 7.0f, e) - 0.5f * crack.at(x, y);
        // Grime gathers low on every tile and in patches.
        float patches = smoothstep(-0.1f, 0.5f, fbmAt(u, v, 4, 5, 61));
        // Grime follows noise patches, gathers more in the lower half of each tile (ly from ts/2
        // to ts), and always takes some of the grout.
        grime.at(x, y) = clamp01(0.6f * patches + 0.25f * smoothstep(ts * 0.5f, ts, ly) * patches + 0.3f * grout.at(x, y));
    });
    Material m;
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        // ts is exactly 64 for S = 512, so integer division gives the tile index.
        int tx = x / static_cast<int>(ts), ty = y / static_cast<int>(ts);
        // One hashed tone per tile. Tiles whose tone is above 0.9 get a different glaze.
        float tone = img::hashFloat(tx, ty, 62);
        Color glaze = img::mix(Color::hex(0x768274), Color::hex(0x9aa092), tone);
        if (tone > 0.9f)
            glaze = Color::hex(0x6f8a80); // an odd replacement tile
        glaze = glaze.rgbScaled(0.96f + 0.06f * fbmAt(u, v, 32, 2, 63));
        Color c = img::mix(glaze, Color::hex(0x3a3a32), grout.at(x, y));
        c = img::mix(c, Color::hex(0x3e372b), 0.75f * grime.at(x, y));
        c = img::mix(c, Color::hex(0x2a2822), crack.at(x, y));
        return c.rgbScaled(relief(h, x, y, 1.2f));
    });
    m.specular = grayImage(makeField(S, S, [&](float, float, int x, int y) {
        float s = 0.75f * (1.0f - grout.at(x, y)) * (1.0f - 0.8f * grime.at(x, y));
        return s * (1.0f - crack.at(x, y)) + 0.02f;
    }));
    return m;
}

Material bumpyMetal()
{
    Field h = makeField(S, S, [](float u, float v, int, int) {
        // f1 is the distance to the nearest feature point, so the height is low at each point and
        // rises toward the cell borders. Two sizes of cell are mixed, 70% to 30%.
        Cell a = img::worley(u, v, 12, 12, 70, 0.9f);
        Cell b = img::worley(u, v, 27, 27, 71, 0.9f);
        return 0.7f * smoothstep(0.0f, 0.75f, a.f1) + 0.3f * smoothstep(0.0f, 0.7f, b.f1) + 0.04f * fbmAt(u, v, 32, 2, 72);
    });
    // A 1-pixel blur softens the creases where cells meet before relief reads the height.
    img::blur(h, 1.0f, true);
    Material m;
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        float tint = fbmAt(u, v, 3, 4, 73);
        Color base = img::mix(Color::hex(0x4d535a), Color::hex(0x7b8188), clamp01(0.5f + 0.5f * fbmAt(u, v, 6, 4, 74)));
        base = img::mix(base, Color::hex(0x5a4a3a), smoothstep(0.2f, 0.7f, tint) * 0.5f);
        // Rust needs both a noise threshold and raised ground. The specular repeats the same
        // expression, so rusty spots are also dull.
        float rust = smoothstep(0.62f, 0.8f, 0.5f + 0.5f * fbmAt(u, v, 8, 5, 75)) * smoothstep(0.3f, 0.7f, h.at(x, y));
        Color c = img::mix(base, rustRamp()(0.4f + 0.3f * grain(x, y, 76)), rust);
        // High ground (the ridges) is brightened and made shinier.
        float rim = smoothstep(0.6f, 0.95f, h.at(x, y));
        return c.rgbScaled(relief(h, x, y, 6.0f) * (0.7f + 0.4f * rim) * (0.96f + 0.08f * grain(x, y, 77)));
    });
    m.specular = grayImage(makeField(S, S, [&](float u, float v, int x, int y) {
        float rust = smoothstep(0.62f, 0.8f, 0.5f + 0.5f * fbmAt(u, v, 8, 5, 75)) * smoothstep(0.3f, 0.7f, h.at(x, y));
        float rim = smoothstep(0.6f, 0.95f, h.at(x, y));
        return img::lerp(0.35f + 0.45f * rim + 0.1f * fbmAt(u, v, 16, 3, 78), 0.05f, rust);
    }));
    return m;
}

Material metalWall()
{
    // Four painted steel panels with riveted seams; rust bleeds from the
    // rivets. The seams run 64 pixels in from the picture's edges.
    const float panel = S / 2.0f, offset = 64.0f;
    Field seam(S, S), rivet(S, S), streak(S, S);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 16; ++k) {
            // Sixteen rivets along each seam at 16, 48, …, 496, in pairs 9 pixels either side of
            // the seam line.
            float along = k * 32.0f + 16.0f;
            for (float off : {-9.0f, 9.0f}) {
                float rx = offset + i * panel + off, ry = along; // vertical seams
                float qx = along, qy = offset + i * panel + off; // horizontal seams
                img::stampDisc(rivet, rx, ry, 3.5f, 1.5f, 1.0f, true);
                img::stampDisc(rivet, qx, qy, 3.5f, 1.5f, 1.0f, true);
                for (auto [sx, sy] : {std::pair<float, float>{rx, ry}, {qx, qy}}) {
                    uint32_t hsh = img::hash(static_cast<int>(sx), static_cast<int>(sy), 80);
                    // About one rivet in four, picked by hash, sheds a rust streak 40 to 149
                    // pixels long, drifting up to 1.5 pixels sideways.
                    if ((hsh & 3) == 0) {
                        float len = 40.0f + (hsh >> 8) % 110;
                        img::stampSegment(streak, sx, sy + 3, sx + ((hsh >> 4) & 3) - 1.5f, sy + len, 2.2f, 3.0f, 1.0f, true);
                    }
                }
            }
        }
    img::blur(streak, 1.5f, true);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // Shifting by panel - offset puts the seams where dx or dy is 0. For example, x = 64
            // gives 256.5 mod 256 = 0.5.
            float dx = std::fmod(x + 0.5f + panel - offset, panel), dy = std::fmod(y + 0.5f + panel - offset, panel);
            float e = std::min(std::min(dx, panel - dx), std::min(dy, panel - dy));
            seam.at(x, y) = 1.0f - smoothstep(0.8f, 2.2f, e);
        }
    Field chip = makeField(S, S, [&](float u, float v, int x, int y) {
        float n = 0.5f + 0.5f * fbmAt(u, v, 8, 5, 81);
        // The narrow 0.70–0.74 band gives chips a hard edge. Rivets and streaks push the noise
        // over it, so paint flakes mostly around them.
        return smoothstep(0.7f, 0.74f, n + 0.25f * rivet.at(x, y) + 0.15f * streak.at(x, y));
    });
    Field h = makeField(S, S, [&](float, float, int x, int y) {
        // Rivet coverage is capped at 1 so overlapping stamps cannot raise a rivet further.
        return 0.6f - 0.5f * seam.at(x, y) + 0.5f * std::min(1.0f, rivet.at(x, y)) - 0.1f * chip.at(x, y);
    });
    Material m;
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        Color paint = img::mix(Color::hex(0x38423f), Color::hex(0x4f5a55), clamp01(0.5f + 0.5f * fbmAt(u, v, 5, 4, 82)));
        paint = paint.rgbScaled(1.0f - 0.25f * smoothstep(0.0f, 0.6f, anisoNoise(u, v, 20, 2, 3, 83)));
        Color bare = rustRamp()(clamp01(0.45f + 0.5f * fbmAt(u, v, 16, 3, 84)));
        Color c = img::mix(paint, bare, chip.at(x, y));
        c = img::mix(c, rustRamp()(0.55f), 0.8f * clamp01(streak.at(x, y)) * (0.6f + 0.4f * grain(x, y, 85)));
        c = img::mix(c, Color::hex(0x1a1c1b), seam.at(x, y));
        return c.rgbScaled(relief(h, x, y, 1.5f) * (0.95f + 0.1f * grain(x, y, 86)));
    });
    m.specular = grayImage(makeField(S, S, [&](float, float, int x, int y) {
        float s = 0.32f + 0.3f * std::min(1.0f, rivet.at(x, y));
        s = img::lerp(s, 0.05f, chip.at(x, y));
        s = img::lerp(s, 0.04f, clamp01(streak.at(x, y)));
        return s * (1.0f - seam.at(x, y));
    }));
    return m;
}

Material blueGround()
{
    Field crack(S, S), h(S, S);
    Material m;
    // This pass fills crack and h as it goes; the relief loop after it needs the whole height
    // field.
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        float wu = u + 0.03f * fbmAt(u, v, 4, 3, 90), wv = v + 0.03f * fbmAt(u, v, 4, 3, 91);
        Cell c = img::worley(wu, wv, 6, 6, 92, 0.9f);
        // Cracks run along warped Worley borders and are faded out where the noise is below about
        // -0.3.
        float cr = (1.0f - smoothstep(0.0f, 0.03f, c.f2 - c.f1)) * smoothstep(-0.3f, 0.2f, fbmAt(u, v, 6, 3, 93));
        float n = 0.5f + 0.5f * fbmAt(u, v, 5, 6, 94);
        crack.at(x, y) = cr;
        h.at(x, y) = n - 0.5f * cr;
        Ramp tone{{0.0f, Color::hex(0x232b38)}, {0.5f, Color::hex(0x3e4b60)}, {1.0f, Color::hex(0x5d6d84)}};
        // Each cell nudges the tone by up to ±0.075 using its id, so neighbouring plates differ
        // slightly.
        Color col = tone(clamp01(n + 0.15f * ((c.id & 255) / 255.0f - 0.5f)));
        col = col.rgbScaled((1.0f - 0.6f * cr) * (0.92f + 0.16f * grain(x, y, 95)));
        return col;
    });
    // Relief is applied afterwards for the same reason as in concrete: it reads neighbouring
    // heights.
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x)
            m.diffuse.at(x, y) = m.diffuse.at(x, y).rgbScaled(relief(h, x, y, 1.5f));
    m.specular = grayImage(makeField(S, S, [&](float u, float v, int x, int y) {
        return (0.2f + 0.3f * h.at(x, y) + 0.1f * fbmAt(u, v, 24, 2, 96)) * (1.0f - crack.at(x, y));
    }));
    return m;
}

Material wood()
{
    // Four vertical planks of 128 pixels.
    const int planks = 4;
    const float pw = static_cast<float>(S) / planks;
    Field gap(S, S), ring(S, S), h(S, S);
    std::vector<float> tone(S * S);
    forEachPixel(S, S, [&](float u, float v, int x, int y) {
        int p = static_cast<int>((x + 0.5f) / pw);
        float lx = (x + 0.5f - p * pw) / pw;
        // Each plank has one end joint per tile, at its own height.
        float joint = img::hashFloat(p, 0, 100) * S;
        float jy = img::wrapIndex(static_cast<int>(y + 0.5f - joint), S);
        float e = std::min(std::min(lx * pw, (1.0f - lx) * pw), std::min(jy, S - jy));
        gap.at(x, y) = 1.0f - smoothstep(1.0f, 2.5f, e);
        img::FbmParams fp;
        fp.cellsX = 8;
        fp.cellsY = 2;
        fp.octaves = 4;
        // Each plank uses its own seed, so the grain does not carry across the plank gaps.
        float n = img::fbm(u, v, fp, 101 + p * 7);
        // Growth rings: 7 per plank width, bent by the noise and shifted per plank. r2 adds fine
        // grain at 31 per plank width.
        float r = img::fract(lx * 7.0f + 2.2f * n + img::hashFloat(p, 0, 102) * 5.0f);
        float r2 = img::fract(lx * 31.0f + 3.0f * n);
        ring.at(x, y) = smoothstep(0.6f, 0.95f, r) * 0.7f + 0.3f * smoothstep(0.7f, 1.0f, r2);
        tone[y * S + x] = img::hashFloat(p, 10, 103);
        h.at(x, y) = 0.7f - 0.1f * ring.at(x, y) - 0.6f * gap.at(x, y);
    });
    Ramp woodRamp{{0.0f, Color::hex(0x3a2213)}, {0.45f, Color::hex(0x6a3f20)}, {0.8f, Color::hex(0x8e5a30)},
                  {1.0f, Color::hex(0x9a6a3e)}};
    Material m;
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        float t = 0.25f + 0.55f * tone[y * S + x] - 0.35f * ring.at(x, y) + 0.1f * anisoNoise(u, v, 64, 4, 2, 104);
        Color c = woodRamp(clamp01(t));
        float wear = smoothstep(0.1f, 0.6f, fbmAt(u, v, 4, 4, 105));
        c = img::mix(c, Color::hex(0x2e2018), 0.35f * wear);
        c = img::mix(c, Color::hex(0x120c08), gap.at(x, y));
        return c.rgbScaled(relief(h, x, y, 1.0f) * (0.95f + 0.1f * grain(x, y, 106)));
    });
    m.specular = grayImage(makeField(S, S, [&](float u, float v, int x, int y) {
        float wear = smoothstep(0.1f, 0.6f, fbmAt(u, v, 4, 4, 105));
        return (0.38f + 0.12f * ring.at(x, y) - 0.25f * wear) * (1.0f - gap.at(x, y));
    }));
    return m;
}

Material floorTiles()
{
    // A 4 x 4 checkerboard of 128-pixel tiles.
    const int tiles = 4;
    const float ts = static_cast<float>(S) / tiles;
    Field grout(S, S), worn(S, S), h(S, S);
    Field scratch = scratches(220, 60.0f, 110);
    forEachPixel(S, S, [&](float u, float v, int x, int y) {
        float lx = std::fmod(x + 0.5f, ts), ly = std::fmod(y + 0.5f, ts);
        float e = edgeDistance(lx, ly, 0, 0, ts, ts);
        // Grout covers 2 to 4 pixels from each edge, with noise making the line uneven.
        grout.at(x, y) = 1.0f - smoothstep(2.0f, 4.0f, e + fbmAt(u, v, 32, 2, 111));
        worn.at(x, y) = smoothstep(0.0f, 0.5f, fbmAt(u, v, 3, 5, 112));
        h.at(x, y) = smoothstep(2.0f, 6.0f, e) * (0.9f + 0.1f * fbmAt(u, v, 16, 3, 113));
    });
    Material m;
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        int tx = x / static_cast<int>(ts), ty = y / static_cast<int>(ts);
        Color tile = ((tx + ty) & 1) ? Color::hex(0x3b3a37) : Color::hex(0x57534c);
        tile = tile.rgbScaled(0.92f + 0.16f * img::hashFloat(tx, ty, 114));
        tile = tile.rgbScaled(0.9f + 0.2f * (0.5f + 0.5f * fbmAt(u, v, 8, 5, 115)));
        tile = img::mix(tile, Color::hex(0x6f6a60), 0.3f * worn.at(x, y));
        tile = img::addLight(tile, Color(1, 1, 1), 0.12f * scratch.at(x, y));
        // Tiles darken toward their edges: by 30% at the edge, and not at all from 16 pixels in.
        float grime = smoothstep(0.0f, 16.0f, 16.0f - edgeDistance(std::fmod(x + 0.5f, ts), std::fmod(y + 0.5f, ts), 0, 0, ts, ts));
        tile = tile.rgbScaled(1.0f - 0.3f * grime);
        Color c = img::mix(tile, Color::hex(0x1d1b18), grout.at(x, y));
        return c.rgbScaled(relief(h, x, y, 1.0f) * (0.95f + 0.1f * grain(x, y, 116)));
    });
    m.specular = grayImage(makeField(S, S, [&](float, float, int x, int y) {
        return (0.3f + 0.25f * worn.at(x, y) + 0.3f * scratch.at(x, y)) * (1.0f - grout.at(x, y));
    }));
    return m;
}

Reptile reptile()
{
    Field h(S, S), band(S, S);
    std::vector<float> tone(S * S);
    forEachPixel(S, S, [&](float u, float v, int x, int y) {
        // Scales are Worley cells. f2 - f1 is largest at a cell's centre and 0 on its border, and
        // sqrt rounds the dome.
        Cell c = img::worley(u, v, 22, 22, 120, 0.8f);
        float dome = smoothstep(0.0f, 0.42f, c.f2 - c.f1);
        h.at(x, y) = std::sqrt(dome) * (0.85f + 0.15f * ((c.id >> 8 & 255) / 255.0f));
        tone[y * S + x] = (c.id & 255) / 255.0f;
        // Dark bands run across the body.
        band.at(x, y) = smoothstep(0.2f, 0.7f, std::sin(2.0f * kPi * (v * 3.0f + 0.3f + 0.35f * fbmAt(u, v, 3, 4, 121))));
    });
    Ramp skin{{0.0f, Color::hex(0x12160b)}, {0.4f, Color::hex(0x2e3818)}, {0.75f, Color::hex(0x505a26)},
              {1.0f, Color::hex(0x78743e)}};
    Reptile r;
    r.diffuse = makeImage(S, S, [&](float, float, int x, int y) {
        // Domes and the per-cell tone lighten the skin, and bands darken it.
        float t = 0.25f + 0.45f * h.at(x, y) + 0.3f * tone[y * S + x] - 0.35f * band.at(x, y);
        return skin(clamp01(t)).rgbScaled(0.92f + 0.16f * grain(x, y, 122));
    });
    r.specular = grayImage(makeField(S, S, [&](float, float, int x, int y) {
        return 0.08f + 0.55f * h.at(x, y) * h.at(x, y) * (1.0f - 0.3f * band.at(x, y));
    }));
    // The normal map is built from a slightly blurred copy of h, so the diffuse and specular keep
    // the sharp heights.
    Field bump = h;
    img::blur(bump, 0.7f, true);
    r.normal = img::heightToNormal(bump, 5.0f);
    return r;
}

Material mossyRock()
{
    Field h = makeField(S, S, [](float u, float v, int, int) {
        float wu = u + 0.04f * fbmAt(u, v, 3, 3, 130), wv = v + 0.04f * fbmAt(u, v, 3, 3, 131);
        // Warped ridged noise (65%) blended with smoother detail noise (35%).
        return 0.65f * ridgedAt(wu, wv, 4, 6, 132) + 0.35f * (0.5f + 0.5f * fbmAt(wu, wv, 8, 4, 133));
    });
    Field moss(S, S), crack(S, S);
    forEachPixel(S, S, [&](float u, float v, int x, int y) {
        Cell c = img::worley(u, v, 5, 5, 134, 0.9f);
        crack.at(x, y) = (1.0f - smoothstep(0.0f, 0.025f, c.f2 - c.f1)) * smoothstep(-0.1f, 0.3f, fbmAt(u, v, 6, 3, 138));
        // Moss grows more on low ground (below about 0.55) and in cracks, with a tight 0.48–0.62
        // threshold.
        moss.at(x, y) = smoothstep(0.48f, 0.62f, 0.5f + 0.5f * fbmAt(u, v, 5, 5, 135) + 0.45f * (0.55f - h.at(x, y)) +
                                                     0.25f * crack.at(x, y));
    });
    Material m;
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        Color rock = img::mix(Color::hex(0x3a3631), Color::hex(0x6e675d), clamp01(h.at(x, y) * 1.1f));
        rock = rock.rgbScaled(1.0f - 0.6f * crack.at(x, y));
        float fuzz = grain(x, y, 136);
        Color mossC = img::mix(Color::hex(0x283f17), Color::hex(0x5d7c2b), clamp01(0.5f + 0.5f * fbmAt(u, v, 24, 3, 137) + 0.2f * fuzz - 0.1f));
        Color c = img::mix(rock, mossC, moss.at(x, y));
        return c.rgbScaled(relief(h, x, y, 3.0f) * (0.93f + 0.14f * fuzz));
    });
    m.specular = grayImage(makeField(S, S, [&](float, float, int x, int y) {
        float s = 0.1f + 0.3f * h.at(x, y);
        // Moss and cracks both kill the shine.
        return img::lerp(s, 0.03f, moss.at(x, y)) * (1.0f - crack.at(x, y));
    }));
    return m;
}

Material flagstones()
{
    Field grout(S, S), h(S, S);
    std::vector<float> tone(S * S);
    forEachPixel(S, S, [&](float u, float v, int x, int y) {
        float wu = u + 0.025f * fbmAt(u, v, 6, 3, 140), wv = v + 0.025f * fbmAt(u, v, 6, 3, 141);
        // Warped Worley cells form the stones. Grout covers borders where f2 - f1 is below 0.025
        // to 0.05; the height keeps rising until 0.12, which rounds the stone edges.
        Cell c = img::worley(wu, wv, 5, 5, 142, 0.85f);
        float e = c.f2 - c.f1;
        grout.at(x, y) = 1.0f - smoothstep(0.025f, 0.05f, e);
        // One tone per stone from 10 bits of its cell id.
        tone[y * S + x] = (c.id & 1023) / 1023.0f;
        h.at(x, y) = smoothstep(0.025f, 0.12f, e) * (0.8f + 0.2f * fbmAt(u, v, 12, 4, 143));
    });
    Ramp stone{{0.0f, Color::hex(0x514c44)}, {0.5f, Color::hex(0x6e675b)}, {1.0f, Color::hex(0x878070)}};
    Material m;
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        Color c = stone(clamp01(tone[y * S + x] * 0.7f + 0.3f * (0.5f + 0.5f * fbmAt(u, v, 10, 5, 144))));
        c = c.rgbScaled(0.75f + 0.25f * h.at(x, y));
        c = img::mix(c, Color::hex(0x221f1a), grout.at(x, y));
        return c.rgbScaled(relief(h, x, y, 1.5f) * (0.93f + 0.14f * grain(x, y, 145)));
    });
    m.specular = grayImage(makeField(S, S, [&](float u, float v, int x, int y) {
        return (0.18f + 0.2f * h.at(x, y) + 0.08f * fbmAt(u, v, 20, 3, 146)) * (1.0f - grout.at(x, y));
    }));
    return m;
}

Material railing()
{
    Field flake = makeField(S, S, [](float u, float v, int x, int y) {
        float n = 0.5f + 0.5f * fbmAt(u, v, 10, 5, 150);
        return smoothstep(0.64f, 0.68f, n + 0.05f * grain(x, y, 151));
    });
    Field h = makeField(S, S, [&](float u, float v, int x, int y) {
        return 0.6f + 0.2f * anisoNoise(u, v, 40, 2, 3, 152) - 0.25f * flake.at(x, y);
    });
    Material m;
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        float forge = anisoNoise(u, v, 40, 2, 3, 152);
        Color paint = img::mix(Color::hex(0x1a1b1e), Color::hex(0x2e3034), clamp01(0.5f + 0.6f * forge));
        Color rust = rustRamp()(clamp01(0.35f + 0.5f * fbmAt(u, v, 20, 3, 153)));
        Color c = img::mix(paint, rust, flake.at(x, y));
        return c.rgbScaled(relief(h, x, y, 1.5f) * (0.94f + 0.12f * grain(x, y, 154)));
    });
    m.specular = grayImage(makeField(S, S, [&](float u, float v, int x, int y) {
        return img::lerp(0.42f + 0.15f * anisoNoise(u, v, 40, 2, 3, 152), 0.04f, flake.at(x, y));
    }));
    return m;
}

Material stoneBlocks()
{
    const int rows = 4;
    // Four courses of 128 pixels, with blocks half the picture wide.
    const float rh = static_cast<float>(S) / rows, bw = S / 2.0f;
    Field joint(S, S), h(S, S);
    std::vector<float> tone(S * S);
    forEachPixel(S, S, [&](float u, float v, int x, int y) {
        int row = static_cast<int>((y + 0.5f) / rh);
        // Each course is shifted by a hashed multiple of 32 pixels, from 0 to 224. fmod wraps the
        // blocks across the picture's edge.
        float shift = (img::hash(row, 0, 160) % 8) * 32.0f;
        float bx = std::fmod(x + 0.5f + shift, static_cast<float>(S));
        int col = static_cast<int>(bx / bw);
        float e = edgeDistance(bx, y + 0.5f, col * bw, row * rh, bw, rh);
        // Joints cover 2 to 4 pixels from each block edge, roughened by noise.
        joint.at(x, y) = 1.0f - smoothstep(2.0f, 4.0f, e + 1.2f * fbmAt(u, v, 24, 3, 161));
        // The tone is keyed by course and column of the shifted x, so a block cut by the edge
        // keeps one tone on both sides.
        tone[y * S + x] = img::hashFloat(row, col, 162);
        float chisel = 0.5f + 0.5f * fbmAt(u, v, 24, 4, 163);
        h.at(x, y) = smoothstep(2.0f, 10.0f, e) * (0.85f + 0.15f * chisel);
    });
    Ramp stone{{0.0f, Color::hex(0x4a3d2f)}, {0.5f, Color::hex(0x6d5b46)}, {1.0f, Color::hex(0x91795c)}};
    Material m;
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        Color c = stone(clamp01(0.5f * tone[y * S + x] + 0.5f * (0.5f + 0.5f * fbmAt(u, v, 8, 5, 164))));
        c = c.rgbScaled(0.85f + 0.3f * (0.5f + 0.5f * fbmAt(u, v, 32, 3, 167)));
        // Damp patches are computed identically in the specular, so they both darken and shine.
        float damp = smoothstep(0.0f, 0.6f, fbmAt(u, v, 3, 4, 165));
        c = img::mix(c, Color::hex(0x3f3a32), 0.5f * damp);
        c = img::mix(c, Color::hex(0x2a2620), joint.at(x, y));
        return c.rgbScaled(relief(h, x, y, 1.5f) * (0.94f + 0.12f * grain(x, y, 166)));
    });
    m.specular = grayImage(makeField(S, S, [&](float u, float v, int x, int y) {
        float damp = smoothstep(0.0f, 0.6f, fbmAt(u, v, 3, 4, 165));
        return (0.16f + 0.12f * h.at(x, y) + 0.12f * damp) * (1.0f - joint.at(x, y));
    }));
    return m;
}

Image grassGround()
{
    Field blades(S, S);
    // 9000 blades, each a short hashed segment drawn upward.
    for (int i = 0; i < 9000; ++i) {
        float x = img::hashFloat(i, 0, 170) * S, y = img::hashFloat(i, 1, 170) * S;
        // Angles lie within ±0.35π of π/2. Subtracting sin from y makes the blades point up in the
        // picture.
        float angle = kPi * (0.5f + 0.7f * (img::hashFloat(i, 2, 170) - 0.5f));
        float len = 5.0f + 10.0f * img::hashFloat(i, 3, 170);
        img::stampSegment(blades, x, y, x + std::cos(angle) * len, y - std::sin(angle) * len, 0.6f, 1.0f,
                          0.35f + 0.65f * img::hashFloat(i, 4, 170), true);
    }
    return makeImage(S, S, [&](float u, float v, int x, int y) {
        float dry = smoothstep(0.0f, 0.5f, fbmAt(u, v, 4, 4, 171));
        float bare = smoothstep(0.25f, 0.55f, fbmAt(u, v, 3, 5, 172));
        Color dirt = img::mix(Color::hex(0x2c2317), Color::hex(0x4a3b27), 0.5f + 0.5f * fbmAt(u, v, 16, 3, 173));
        // On bare patches the blades fade to 20%.
        float b = blades.at(x, y) * (1.0f - 0.8f * bare);
        Color green = img::mix(Color::hex(0x24361a), Color::hex(0x5a7a2c), b);
        green = img::mix(green, Color::hex(0x7a7338), 0.5f * dry * b);
        // Blades and non-bare ground pull toward green; elsewhere the dirt shows.
        Color c = img::mix(dirt, green, smoothstep(0.05f, 0.4f, b + 0.2f * (1.0f - bare)));
        return c.rgbScaled(0.9f + 0.2f * grain(x, y, 174));
    });
}

Material rubiks()
{
    // A 3 x 3 grid of cells 512/3 pixels wide.
    const float cell = S / 3.0f;
    const Color colours[6] = {Color::hex(0xa8241c), Color::hex(0xd8d4c8), Color::hex(0x1f4aa0),
                              Color::hex(0xd8661a), Color::hex(0x1f8a3a), Color::hex(0xd8b81c)};
    const int scramble[9] = {3, 0, 5, 1, 3, 2, 4, 5, 0};
    Field sticker(S, S), wear(S, S);
    Material m;
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        // min(2, …) keeps the index within the grid.
        int cx = std::min(2, static_cast<int>((x + 0.5f) / cell)), cy = std::min(2, static_cast<int>((y + 0.5f) / cell));
        // Rounded stickers, inset 12 pixels from each cell edge with a 16-pixel corner radius, on
        // dark plastic.
        float d = img::sdBox(x + 0.5f, y + 0.5f, (cx + 0.5f) * cell, (cy + 0.5f) * cell, cell * 0.5f - 12.0f,
                             cell * 0.5f - 12.0f, 16.0f);
        float s = img::coverage(d, 2.0f);
        float w = smoothstep(0.35f, 0.7f, 0.5f + 0.5f * fbmAt(u, v, 8, 5, 180));
        sticker.at(x, y) = s;
        wear.at(x, y) = w;
        Color plastic = Color::hex(0x121214).rgbScaled(0.9f + 0.2f * grain(x, y, 181));
        // scramble picks one of the six colours for each cell in reading order.
        Color st = colours[scramble[cy * 3 + cx]].rgbScaled(0.9f + 0.05f * fbmAt(u, v, 16, 3, 182));
        st = img::mix(st, Color::hex(0x3a3630), 0.15f * w);
        return img::mix(plastic, st, s);
    });
    m.specular = grayImage(makeField(S, S, [&](float, float, int x, int y) {
        // Plastic shines at 0.3 and stickers at up to 0.65, less where worn.
        return img::lerp(0.3f, 0.65f - 0.3f * wear.at(x, y), sticker.at(x, y));
    }));
    return m;
}

Material cobbles()
{
    Field dome(S, S);
    std::vector<float> tone(S * S);
    forEachPixel(S, S, [&](float u, float v, int x, int y) {
        float wu = u + 0.01f * fbmAt(u, v, 8, 3, 190), wv = v + 0.01f * fbmAt(u, v, 8, 3, 191);
        // Cobbles are Worley cells; sqrt of the border distance gives each one a rounded top.
        Cell c = img::worley(wu, wv, 10, 10, 192, 0.7f);
        float e = c.f2 - c.f1;
        dome.at(x, y) = std::sqrt(smoothstep(0.04f, 0.35f, e));
        tone[y * S + x] = (c.id & 1023) / 1023.0f;
    });
    Ramp stone{{0.0f, Color::hex(0x3e3f44)}, {0.4f, Color::hex(0x5a5a5e)}, {0.8f, Color::hex(0x726b60)},
               {1.0f, Color::hex(0x6a6e76)}};
    Material m;
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        float d = dome.at(x, y);
        Color c = stone(clamp01(tone[y * S + x] * 0.8f + 0.2f * (0.5f + 0.5f * fbmAt(u, v, 16, 4, 193))));
        Color dirt = img::mix(Color::hex(0x1e1a15), Color::hex(0x3a3226), grain(x, y, 194));
        // Low ground between the stones shows dirt; the domes show stone, lighter toward their
        // tops.
        c = img::mix(dirt, c.rgbScaled(0.7f + 0.35f * d), smoothstep(0.0f, 0.35f, d));
        return c.rgbScaled(relief(dome, x, y, 1.2f) * (0.94f + 0.12f * grain(x, y, 195)));
    });
    m.specular = grayImage(makeField(S, S, [&](float u, float v, int x, int y) {
        float d = dome.at(x, y);
        return 0.05f + 0.5f * smoothstep(0.5f, 1.0f, d) + 0.05f * fbmAt(u, v, 16, 3, 196);
    }));
    return m;
}

Image brushedMetal()
{
    return makeImage(S, S, [](float u, float v, int x, int y) {
        // Streaks: 2 cells across and 256 down, then 4 by 512, plus a hash that is constant for
        // 64-pixel runs along each row, which gives short dashes.
        float streak = 0.5f * anisoNoise(u, v, 2, 256, 2, 200) + 0.3f * anisoNoise(u, v, 4, 512, 1, 201) +
                       0.2f * (img::hashFloat(x / 64, y, 202) - 0.5f);
        float swirl = fbmAt(u, v, 3, 3, 203);
        float value = 0.58f + 0.12f * streak + 0.05f * swirl + 0.03f * (grain(x, y, 204) - 0.5f);
        // Blue is raised slightly above red for a cool grey.
        return Color(value * 0.97f, value, value * 1.03f);
    });
}

Material blueRustedMetal()
{
    Field rust(S, S), streaks(S, S);
    forEachPixel(S, S, [&](float u, float v, int x, int y) {
        float n = 0.5f + 0.5f * fbmAt(u, v, 5, 6, 210);
        // Rust patches appear where the noise passes 0.6, with a sharp edge by 0.68.
        rust.at(x, y) = smoothstep(0.6f, 0.68f, n + 0.06f * fbmAt(u, v, 32, 2, 211));
        // Rust streaks, long down v, only where the noise is already fairly high.
        streaks.at(x, y) = smoothstep(0.15f, 0.55f, anisoNoise(u, v, 36, 3, 3, 212)) * smoothstep(0.45f, 0.65f, n);
    });
    Field h = makeField(S, S, [&](float, float, int x, int y) { return 0.6f - 0.3f * rust.at(x, y); });
    img::blur(h, 1.0f, true);
    Material m;
    m.diffuse = makeImage(S, S, [&](float u, float v, int x, int y) {
        Color paint = img::mix(Color::hex(0x1b3149), Color::hex(0x2d4c6c), clamp01(0.5f + 0.5f * fbmAt(u, v, 6, 4, 213)));
        Color rc = rustRamp()(clamp01(0.25f + 0.5f * fbmAt(u, v, 20, 4, 214)));
        Color c = img::mix(paint, rc, 0.7f * streaks.at(x, y));
        // A pale blistered rim where the paint gives way.
        float rim = smoothstep(0.0f, 0.4f, rust.at(x, y)) * (1.0f - smoothstep(0.4f, 0.9f, rust.at(x, y)));
        c = img::mix(c, Color::hex(0x6d8aa4), 0.5f * rim);
        c = img::mix(c, rc, rust.at(x, y));
        return c.rgbScaled(relief(h, x, y, 3.0f) * (0.94f + 0.12f * grain(x, y, 215)));
    });
    m.specular = grayImage(makeField(S, S, [&](float u, float v, int x, int y) {
        float s = 0.42f + 0.08f * fbmAt(u, v, 12, 3, 216);
        s = img::lerp(s, 0.1f, streaks.at(x, y));
        return img::lerp(s, 0.04f, rust.at(x, y));
    }));
    return m;
}

Image stainedGlass()
{
    // Harlequin diamonds of coloured glass in lead came.
    const Color glass[8] = {Color::hex(0x8c1622), Color::hex(0xc07a18), Color::hex(0x1c3c8c), Color::hex(0x1e6e3a),
                            Color::hex(0x5a2378), Color::hex(0xc8a030), Color::hex(0xa83a1a), Color::hex(0x2a6a8a)};
    return makeImage(S, S, [&](float u, float v, int x, int y) {
        // Diagonal coordinates with four units per tile each way. Shifting u or v by 1 changes a
        // and b by 4, so the mod-4 indices keep the pattern seamless.
        float a = (u + v) * 4.0f, b = (u - v) * 4.0f;
        int ia = img::wrapIndex(static_cast<int>(std::floor(a)), 4), ib = img::wrapIndex(static_cast<int>(std::floor(b)), 4);
        float fa = img::fract(a), fb = img::fract(b);
        // The distance to the nearest lead line in pixels. One unit of a spans S/4 pixels along u,
        // and the perpendicular distance is that times 1/√2.
        float edge = std::min(std::min(fa, 1.0f - fa), std::min(fb, 1.0f - fb)) * (S / 4.0f) * 0.7071f;
        // The lead is about 2.5 to 4.5 pixels wide on each side of a line.
        float lead = 1.0f - smoothstep(2.5f, 4.5f, edge);
        // The low 3 bits of a hash of the diamond's indices pick one of the eight glass colours.
        Color g = glass[img::hash(ia, ib, 220) & 7];
        // Glass brightens toward the middle of each diamond, away from the lead.
        float bright = 0.75f + 0.35f * (0.5f + 0.5f * fbmAt(u, v, 12, 4, 221)) + 0.15f * smoothstep(6.0f, 40.0f, edge);
        g = g.rgbScaled(bright * (0.95f + 0.1f * grain(x, y, 222)));
        return img::mix(g, Color::hex(0x141312), lead);
    });
}

Image handSkin()
{
    return makeImage(S, S, [](float u, float v, int x, int y) {
        // Creases and veins come from the tops of ridged noise at two scales. Pores are rare grain
        // values above 0.96.
        float creases = smoothstep(0.9f, 0.98f, ridgedAt(u, v, 6, 4, 230));
        float veins = smoothstep(0.86f, 0.95f, ridgedAt(u, v, 3, 3, 231)) * 0.6f;
        float pores = grain(x, y, 232) > 0.96f ? 1.0f : 0.0f;
        Color c = img::mix(Color::hex(0x7f848c), Color::hex(0xa6a4a0), clamp01(0.5f + 0.5f * fbmAt(u, v, 5, 5, 233)));
        c = img::mix(c, Color::hex(0x5f6a80), 0.5f * veins);
        c = c.rgbScaled((1.0f - 0.35f * creases) * (1.0f - 0.1f * pores));
        return c;
    });
}

Image perlinNoise()
{
    // Only 256 pixels square, unlike the other materials.
    const int n = 256;
    Field f = makeField(n, n, [](float u, float v, int, int) { return fbmAt(u, v, 4, 6, 240); });
    // Stretched to fill [0, 1] before conversion to gray.
    f.normalize(0.0f, 1.0f);
    return grayImage(f);
}

Image mountains()
{
    // A horizon that wraps around the scene: it repeats across, not down.
    const int w = 1024, h = 256;
    // A ridge profile that depends on u only: one cell down with v fixed at 0.37, so it repeats
    // across the picture but not down. Squaring sharpens the crests.
    auto ridge = [](float u, int cells, uint32_t seed) {
        img::FbmParams p;
        p.cellsX = cells;
        p.cellsY = 1;
        p.octaves = 7;
        p.gain = 0.55f;
        p.ridged = true;
        float r = img::fbm(u, 0.37f, p, seed);
        return r * r; // sharp crests, broad valleys
    };
    // Night sky over a warm glow low behind the peaks.
    Ramp sky{{0.0f, Color::hex(0x04060c)}, {0.3f, Color::hex(0x0d1222)}, {0.5f, Color::hex(0x2a2232)},
             {0.62f, Color::hex(0x6a3a26)}, {0.72f, Color::hex(0xb05a22)}, {0.8f, Color::hex(0xd07a30)}};
    return makeImage(w, h, [&](float u, float v, int x, int y) {
        // Sky colour by height; the ramp runs from the top of the picture down.
        Color c = sky(v);
        // Stars only in the upper 45%, and they fade out toward the horizon.
        if (v < 0.45f && grain(x, y, 250) > 0.997f)
            c = img::addLight(c, Color(0.8f, 0.85f, 1.0f), (1.0f - v / 0.45f) * (0.5f + 0.5f * grain(x, y, 251)));
        // Each ridge edge is blended over about 1.2 pixels.
        const float soft = 1.2f / h;
        float haze = 0.5f + 0.5f * fbmAt(u, v, 8, 8, 255);
        struct Layer {
            float top;
            Color rim, body;
        };
        // Ordered far to near: each later layer has a lower top and is painted over the earlier
        // ones.
        const Layer layers[3] = {
            {0.68f - 0.36f * ridge(u, 4, 252), Color::hex(0x8a5036), Color::hex(0x4a3036)},
            {0.76f - 0.24f * ridge(u, 3, 253), Color::hex(0x5a3428), Color::hex(0x271d22)},
            {0.86f - 0.14f * ridge(u, 2, 254), Color::hex(0x2a1c18), Color::hex(0x110d10)}};
        for (const Layer& l : layers) {
            // Lit along the crest by the glow behind, darker further down.
            float below = v - l.top;
            // Rim colour just below the crest, body colour within 0.06 below it, with haze noise
            // varying the brightness.
            Color body = img::mix(l.rim, l.body, smoothstep(0.0f, 0.06f, below)).rgbScaled(0.85f + 0.3f * haze);
            body = body.rgbScaled(1.0f - 0.35f * smoothstep(0.05f, 0.3f, below));
            // The layer covers everything below its top line.
            c = img::mix(c, body, smoothstep(l.top - soft, l.top + soft, v));
        }
        return c.rgbScaled(0.97f + 0.06f * grain(x, y, 256));
    });
}

} // namespace contentgen::textures
