/*
 * Bakes ASCII 32 to 126 of a TrueType file into one square alpha texture with stb_truetype. For
 * each character it keeps the texture rectangle normalised to 0..1, the quad offset from the pen
 * and the advance. glyph and width read this table, and the font counts as loaded once its texture
 * exists.
 */
#include "viewer/HudFont.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace orvo {

using namespace corvane;

std::string HudFont::defaultPath()
{
    return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
}

bool HudFont::load(const std::string& path, float pixelHeight, std::string* error)
{
    auto bad = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)))
        return bad("cannot read the font " + path);

    // Rows of glyphs in a square whose side grows with the height.
    int side = 128;
    // Doubles the side until it holds about 1.6 times the area of 95 squares of the pixel height,
    // up to 2048. Example: 36 pixels need 36·36·95·1.6 ≈ 196992, so the side goes 128, 256, 512.
    while (side < 2048 && static_cast<float>(side * side) < pixelHeight * pixelHeight * kCount * 1.6f)
        side *= 2;
    std::vector<unsigned char> pixels(static_cast<size_t>(side) * side);
    std::vector<stbtt_bakedchar> baked(kCount);
    // A non-positive result means not every character fitted, so loading fails.
    if (stbtt_BakeFontBitmap(data.data(), 0, pixelHeight, pixels.data(), side, side, kFirst, kCount, baked.data()) <= 0)
        return bad("the font " + path + " does not fit its texture");

    float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    ascent_ = std::ceil(ascent * scale);
    lineHeight_ = std::ceil((ascent - descent + gap) * scale);

    glyphs_.clear();
    const float inv = 1.0f / static_cast<float>(side);
    for (const stbtt_bakedchar& b : baked) {
        // x1 and y1 add the bitmap's pixel size to the offsets, giving the quad's far corner from
        // the pen.
        glyphs_.push_back(Glyph{b.x0 * inv, b.y0 * inv, b.x1 * inv, b.y1 * inv, b.xoff, b.yoff,
                                b.xoff + static_cast<float>(b.x1 - b.x0), b.yoff + static_cast<float>(b.y1 - b.y0),
                                b.xadvance});
    }

    texture_ = makeRef<Texture2D>();
    texture_->create(side, side, TextureFormat::Alpha);
    texture_->bind();
    texture_->upload(pixels.data());
    SamplerParams params = texture_->samplerParams();
    params.magFilter = TextureFilter::Linear;
    params.minFilter = TextureFilter::Linear;
    params.wrapS = TextureWrap::ClampToEdge;
    params.wrapT = TextureWrap::ClampToEdge;
    texture_->setSamplerParams(params);
    texture_->unbind();
    return true;
}

const HudFont::Glyph& HudFont::glyph(char c) const
{
    // Example: 'A' (65) gives index 33; a control character, 127, or any byte of 128 or more gives
    // the '?' entry.
    int i = static_cast<unsigned char>(c) - kFirst;
    if (i < 0 || i >= kCount)
        i = '?' - kFirst;
    return glyphs_[static_cast<size_t>(i)];
}

float HudFont::width(const char* text) const
{
    float w = 0.0f;
    for (const char* p = text; *p; ++p)
        w += glyph(*p).advance;
    return w;
}

} // namespace orvo
