// Text outlines from the DejaVu fonts (stb_truetype): glyph contours with
// their quadratic curves flattened, laid out along the baseline with the
// font's advances and kerning.
#include "meshes/Mesh.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>

namespace contentgen::meshes {

namespace {

// One font file held in memory. stb_truetype's info reads from `bytes`, so that vector must stay
// alive and unmoved while the info is in use.
struct LoadedFont {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    // This is the top of the letter H. It stays 1 when the font has no H, and then the scale is
    // simply height per font unit.
    float capHeight = 1.0f; // font units
};

// Reads each file once and returns the cached font after that. The map owns the fonts through
// unique_ptr, so returned references stay valid as other fonts are added. An empty or unreadable
// file throws before anything is cached.
const LoadedFont& loadFont(const std::string& file)
{
    static std::map<std::string, std::unique_ptr<LoadedFont>> fonts;
    auto found = fonts.find(file);
    if (found != fonts.end())
        return *found->second;
    auto font = std::make_unique<LoadedFont>();
    const std::string path = std::string(ORVO_FONT_DIR) + "/" + file;
    std::ifstream in(path, std::ios::binary);
    font->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (font->bytes.empty() || !stbtt_InitFont(&font->info, font->bytes.data(), 0))
        throw std::runtime_error("textOutline: cannot read the font " + path + " (fonts-dejavu-core)");
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (stbtt_GetCodepointBox(&font->info, 'H', &x0, &y0, &x1, &y1) && y1 > 0)
        font->capHeight = static_cast<float>(y1);
    return *fonts.emplace(file, std::move(font)).first->second;
}

// Calls fn(codepoint, pen x in font units) for every character, advancing
// the pen with kerning.
template <class Fn>
float layOut(const LoadedFont& font, const std::string& text, Fn fn)
{
    float pen = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each byte of the text is taken as its own code point, 0 to 255.
        const int c = static_cast<unsigned char>(text[i]);
        fn(c, pen);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font.info, c, &advance, &bearing);
        pen += static_cast<float>(advance);
        // Kerning is added only between neighbouring pairs, never after the last glyph, so the
        // result is the sum of the advances plus the kerns between neighbours.
        if (i + 1 < text.size())
            pen += static_cast<float>(
                stbtt_GetCodepointKernAdvance(&font.info, c, static_cast<unsigned char>(text[i + 1])));
    }
    return pen;
}

} // namespace

Outline textOutline(const std::string& text, float height, const std::string& fontFile, int curveSteps)
{
    const LoadedFont& font = loadFont(fontFile);
    // Converts font units to scene units so that H is `height` tall. With capHeight 1000 and
    // height 2, scale is 0.002, and an advance of 600 becomes 1.2.
    const float scale = height / font.capHeight;
    const int steps = std::max(1, curveSteps);
    Outline outline;
    layOut(font, text, [&](int c, float pen) {
        stbtt_vertex* v = nullptr;
        const int n = stbtt_GetCodepointShape(&font.info, c, &v);
        Contour contour;
        glm::vec2 last(0.0f);
        auto at = [&](float x, float y) { return glm::vec2((pen + x) * scale, y * scale); };
        // Ends the current contour. It drops a last point that repeats the first, and keeps the
        // contour only if it has at least three points. Contours go into the outline as they are,
        // with no orientation or merging.
        auto close = [&] {
            if (contour.size() > 1 && contour.front() == contour.back())
                contour.pop_back();
            if (contour.size() >= 3)
                outline.push_back(contour);
            contour.clear();
        };
        for (int i = 0; i < n; ++i) {
            const glm::vec2 p = at(v[i].x, v[i].y);
            switch (v[i].type) {
            case STBTT_vmove:
                close();
                contour.push_back(p);
                break;
            case STBTT_vline:
                contour.push_back(p);
                break;
            case STBTT_vcurve: {
                const glm::vec2 k = at(v[i].cx, v[i].cy);
                // Adds `steps` points at t = 1/steps up to 1, and the last of them is p itself;
                // with steps 4, t is 0.25, 0.5, 0.75 and 1.
                for (int s = 1; s <= steps; ++s) {
                    const float t = static_cast<float>(s) / static_cast<float>(steps);
                    contour.push_back((1 - t) * (1 - t) * last + 2 * (1 - t) * t * k + t * t * p);
                }
                break;
            }
            case STBTT_vcubic: {
                const glm::vec2 k0 = at(v[i].cx, v[i].cy), k1 = at(v[i].cx1, v[i].cy1);
                for (int s = 1; s <= steps; ++s) {
                    const float t = static_cast<float>(s) / static_cast<float>(steps), u = 1 - t;
                    contour.push_back(u * u * u * last + 3 * u * u * t * k0 + 3 * u * t * t * k1 + t * t * t * p);
                }
                break;
            }
            default:
                break;
            }
            // Set for every vertex type, including moves, so that the next curve starts from this
            // end point.
            last = p;
        }
        close();
        stbtt_FreeShape(&font.info, v);
    });
    return outline;
}

// The pen's final position after layOut, scaled by the same height / capHeight as textOutline
// uses.
float textWidth(const std::string& text, float height, const std::string& fontFile)
{
    const LoadedFont& font = loadFont(fontFile);
    return layOut(font, text, [](int, float) {}) * height / font.capHeight;
}

} // namespace contentgen::meshes
