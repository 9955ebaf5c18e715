#include "meshes/Build.h"
#include "meshes/Mesh.h"

#include <clipper.hpp>
#include <stb/stb_truetype.h>

#include <cmath>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace contentgen::meshes {

namespace {

// A font file of fonts-dejavu-core, loaded once and kept.
struct Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float capUnits = 1.0f; // height of "H" in font units
};

const Font& font(const std::string& name)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Font>> fonts;
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<Font>& slot = fonts[name];
    if (slot)
        return *slot;
    const std::string path = std::string(ORVO_FONT_DIR) + "/" + name;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("text: cannot open the font " + path);
    auto f = std::make_unique<Font>();
    f->data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    const int offset = stbtt_GetFontOffsetForIndex(f->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->info, f->data.data(), offset))
        throw std::runtime_error("text: " + path + " is not a TrueType font");
    int x0, y0, x1, y1;
    if (!stbtt_GetCodepointBox(&f->info, 'H', &x0, &y0, &x1, &y1) || y1 <= 0)
        throw std::runtime_error("text: " + path + " has no letter H to measure the cap height by");
    f->capUnits = static_cast<float>(y1);
    slot = std::move(f);
    return *slot;
}

// The code points of UTF-8 text; a malformed byte stands for itself.
std::vector<int> codePoints(const std::string& text)
{
    std::vector<int> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        int cp = length == 1 ? c : c & (0x3F >> (length - 1));
        bool ok = i + static_cast<size_t>(length) <= text.size();
        for (int k = 1; ok && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            ok = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        out.push_back(ok ? cp : c);
        i += ok ? static_cast<size_t>(length) : 1;
    }
    return out;
}

// Walks the glyphs: calls f(code point, pen x in font units) for each and
// returns the advance of the whole text in font units.
template <typename F> float layout(const Font& f, const std::vector<int>& text, F each)
{
    float pen = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) {
        each(text[i], pen);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&f.info, text[i], &advance, &bearing);
        pen += static_cast<float>(advance);
        if (i + 1 < text.size())
            pen += static_cast<float>(stbtt_GetCodepointKernAdvance(&f.info, text[i], text[i + 1]));
    }
    return pen;
}

// Letters that overlap (serifs after kerning) merged into one outline, so
// that the odd rule does not cut the overlap out and an extrusion stays
// closed. Contours come oriented: outer counter-clockwise, holes clockwise.
Outline mergeOverlaps(const Outline& outline)
{
    constexpr double kUnits = 1 << 20; // Clipper works in integers
    ClipperLib::Paths paths;
    for (const Contour& c : outline) {
        ClipperLib::Path path;
        for (const glm::vec2& p : c)
            path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * kUnits)),
                              static_cast<ClipperLib::cInt>(std::llround(p.y * kUnits)));
        paths.push_back(std::move(path));
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths merged;
    clipper.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    Outline out;
    for (const ClipperLib::Path& path : merged) {
        Contour c;
        for (const ClipperLib::IntPoint& p : path)
            c.emplace_back(static_cast<float>(p.X / kUnits), static_cast<float>(p.Y / kUnits));
        out.push_back(std::move(c));
    }
    return build::oriented(out);
}

} // namespace

Outline textOutline(const std::string& text, float height, const std::string& fontName, int curveSteps)
{
    const Font& f = font(fontName);
    const float scale = height / f.capUnits;
    const int steps = std::max(1, curveSteps);
    Outline outline;
    layout(f, codePoints(text), [&](int codePoint, float pen) {
        stbtt_vertex* shape = nullptr;
        const int count = stbtt_GetCodepointShape(&f.info, codePoint, &shape);
        Outline glyph;
        glm::vec2 at(0.0f);
        auto point = [&](float x, float y) { return glm::vec2((pen + x) * scale, y * scale); };
        for (int i = 0; i < count; ++i) {
            const stbtt_vertex& v = shape[i];
            const glm::vec2 to = point(v.x, v.y);
            if (v.type == STBTT_vmove) {
                glyph.emplace_back();
            } else if (glyph.empty()) {
                continue; // a path must start with a move
            } else if (v.type == STBTT_vcurve) {
                const glm::vec2 c = point(v.cx, v.cy);
                for (int k = 1; k < steps; ++k) {
                    const float t = static_cast<float>(k) / static_cast<float>(steps);
                    glyph.back().push_back((1 - t) * (1 - t) * at + 2 * (1 - t) * t * c + t * t * to);
                }
            } else if (v.type == STBTT_vcubic) {
                const glm::vec2 c0 = point(v.cx, v.cy), c1 = point(v.cx1, v.cy1);
                for (int k = 1; k < steps; ++k) {
                    const float t = static_cast<float>(k) / static_cast<float>(steps), s = 1 - t;
                    glyph.back().push_back(s * s * s * at + 3 * s * s * t * c0 + 3 * s * t * t * c1 + t * t * t * to);
                }
            }
            glyph.back().push_back(to);
            at = to;
        }
        stbtt_FreeShape(&f.info, shape);
        // Each glyph's contours are turned on their own (holes by the odd
        // rule within the glyph), so that touching letters keep theirs.
        for (Contour& c : build::oriented(glyph))
            outline.push_back(std::move(c));
    });
    return mergeOverlaps(outline);
}

float textWidth(const std::string& text, float height, const std::string& fontName)
{
    const Font& f = font(fontName);
    return layout(f, codePoints(text), [](int, float) {}) * height / f.capUnits;
}

} // namespace contentgen::meshes
