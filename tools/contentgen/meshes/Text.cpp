// Text outlines from the DejaVu fonts (stb_truetype): glyph contours in
// font units, flattened, scaled to the cap height and laid out with the
// font's advances and kerning.

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "meshes/Mesh.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>

namespace contentgen::meshes {

namespace {

struct FontFile {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float capHeight = 1.0f; // font units
};

// Fonts are read once per run.
const FontFile& font(const std::string& file)
{
    static std::map<std::string, std::unique_ptr<FontFile>> fonts;
    std::unique_ptr<FontFile>& slot = fonts[file];
    if (!slot) {
        auto f = std::make_unique<FontFile>();
        const std::string path = std::string(ORVO_FONT_DIR) + "/" + file;
        std::ifstream in(path, std::ios::binary);
        f->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (f->data.empty() || !stbtt_InitFont(&f->info, f->data.data(), stbtt_GetFontOffsetForIndex(f->data.data(), 0)))
            throw std::runtime_error("cannot read the font " + path + " (fonts-dejavu-core)");
        int x0, y0, x1, y1;
        if (stbtt_GetCodepointBox(&f->info, 'H', &x0, &y0, &x1, &y1) && y1 > 0)
            f->capHeight = static_cast<float>(y1);
        slot = std::move(f);
    }
    return *slot;
}

// Closes the contour being built: drops a repeated first point and turns it
// counter-clockwise for outer contours (TrueType draws them clockwise).
void closeContour(Contour& contour, Outline& out)
{
    if (contour.size() > 1 && glm::length(contour.front() - contour.back()) < 1e-6f)
        contour.pop_back();
    if (contour.size() >= 3) {
        out.emplace_back(contour.rbegin(), contour.rend());
    }
    contour.clear();
}

} // namespace

Outline textOutline(const std::string& text, float height, const std::string& fontFile, int curveSteps)
{
    const FontFile& f = font(fontFile);
    const float scale = height / f.capHeight;
    const int steps = std::max(curveSteps, 1);
    Outline out;
    float penX = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        stbtt_vertex* vertices = nullptr;
        const int n = stbtt_GetCodepointShape(&f.info, c, &vertices);
        Contour contour;
        glm::vec2 last(0.0f);
        for (int k = 0; k < n; ++k) {
            const stbtt_vertex& v = vertices[k];
            const glm::vec2 p(penX + static_cast<float>(v.x) * scale, static_cast<float>(v.y) * scale);
            switch (v.type) {
            case STBTT_vmove:
                closeContour(contour, out);
                contour.push_back(p);
                break;
            case STBTT_vline:
                contour.push_back(p);
                break;
            case STBTT_vcurve: {
                const glm::vec2 control(penX + static_cast<float>(v.cx) * scale, static_cast<float>(v.cy) * scale);
                for (int s = 1; s <= steps; ++s) {
                    const float t = static_cast<float>(s) / static_cast<float>(steps);
                    contour.push_back((1 - t) * (1 - t) * last + 2 * (1 - t) * t * control + t * t * p);
                }
                break;
            }
            case STBTT_vcubic: {
                const glm::vec2 c1(penX + static_cast<float>(v.cx) * scale, static_cast<float>(v.cy) * scale);
                const glm::vec2 c2(penX + static_cast<float>(v.cx1) * scale, static_cast<float>(v.cy1) * scale);
                for (int s = 1; s <= steps; ++s) {
                    const float t = static_cast<float>(s) / static_cast<float>(steps), u = 1 - t;
                    contour.push_back(u * u * u * last + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p);
                }
                break;
            }
            default:
                break;
            }
            last = p;
        }
        closeContour(contour, out);
        stbtt_FreeShape(&f.info, vertices);

        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&f.info, c, &advance, &bearing);
        penX += static_cast<float>(advance) * scale;
        if (i + 1 < text.size())
            penX += static_cast<float>(stbtt_GetCodepointKernAdvance(&f.info, c, static_cast<unsigned char>(text[i + 1]))) * scale;
    }
    return out;
}

float textWidth(const std::string& text, float height, const std::string& fontFile)
{
    const FontFile& f = font(fontFile);
    const float scale = height / f.capHeight;
    float width = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&f.info, c, &advance, &bearing);
        width += static_cast<float>(advance) * scale;
        if (i + 1 < text.size())
            width += static_cast<float>(stbtt_GetCodepointKernAdvance(&f.info, c, static_cast<unsigned char>(text[i + 1]))) * scale;
    }
    return width;
}

} // namespace contentgen::meshes
