/*
 * Loads a TrueType font file into memory and uses stb_truetype to measure and rasterise strings
 * byte by byte. The constructor reads the whole file into Impl::data, which must outlive the
 * stbtt_fontinfo that reads from it. ok_ stays false when the file cannot be opened, is empty or
 * is rejected, and then measure returns 0 and draw does nothing. measure and draw advance a pen by
 * the same rule: glyph advance, plus kerning and tracking between neighbours.
 */
#include "image/Text.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace contentgen::img {

// Keeping the stb types here lets the header avoid including stb_truetype. data holds the font
// bytes that info is initialised from.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info;
};

std::string dejavuPath(const std::string& style)
{
    // The style name is joined with the directory and ".ttf" as given, with no check that the file
    // exists.
    return "/usr/share/fonts/truetype/dejavu/" + style + ".ttf";
}

Font::Font(const std::string& path) : impl_(std::make_unique<Impl>()), path_(path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (impl_->data.empty())
        return;
    // The offset of font index 0 is passed so that font collections also load their first face.
    ok_ = stbtt_InitFont(&impl_->info, impl_->data.data(), stbtt_GetFontOffsetForIndex(impl_->data.data(), 0)) != 0;
}

Font::~Font() = default;

float Font::measure(const std::string& text, float pixelHeight, float tracking) const
{
    if (!ok_)
        return 0.0f;
    // The scale turns font units into pixels, so that the font's ascent-to-descent height spans
    // pixelHeight.
    float scale = stbtt_ScaleForPixelHeight(&impl_->info, pixelHeight);
    float x = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) {
        int adv, lsb;
        // Each byte becomes a code point from 0 to 255, so a multibyte UTF-8 sequence is measured
        // as several separate characters.
        stbtt_GetCodepointHMetrics(&impl_->info, static_cast<unsigned char>(text[i]), &adv, &lsb);
        x += adv * scale;
        // Kerning and tracking apply only between pairs, so "AB" measures adv(A) + kern(A, B) +
        // tracking + adv(B), with nothing after the last glyph.
        if (i + 1 < text.size()) {
            x += scale * stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<unsigned char>(text[i]),
                                                       static_cast<unsigned char>(text[i + 1]));
            x += tracking;
        }
    }
    return x;
}

void Font::draw(Field& f, const std::string& text, float x, float y, float pixelHeight, float tracking) const
{
    if (!ok_)
        return;
    float scale = stbtt_ScaleForPixelHeight(&impl_->info, pixelHeight);
    float pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        int cp = static_cast<unsigned char>(text[i]);
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&impl_->info, cp, &adv, &lsb);
        // The fractional parts of pen and baseline go to stb as a subpixel shift, while the
        // integer parts place the bitmap. Example: pen 10.3 renders with a 0.3 shift at column 10
        // + xo.
        float shiftX = pen - std::floor(pen), shiftY = y - std::floor(y);
        int w = 0, h = 0, xo = 0, yo = 0;
        unsigned char* bmp = stbtt_GetCodepointBitmapSubpixel(&impl_->info, scale, scale, shiftX, shiftY, cp,
                                                              &w, &h, &xo, &yo);
        if (bmp) {
            // xo and yo are the offsets from the pen and baseline to the bitmap's top-left corner.
            int bx = static_cast<int>(std::floor(pen)) + xo, by = static_cast<int>(std::floor(y)) + yo;
            for (int j = 0; j < h; ++j)
                for (int i2 = 0; i2 < w; ++i2) {
                    int px = bx + i2, py = by + j;
                    // Clipping is done per pixel, so glyphs partly off the field still draw their
                    // visible part.
                    if (px < 0 || py < 0 || px >= f.width() || py >= f.height())
                        continue;
                    float c = bmp[j * w + i2] / 255.0f;
                    // Taking the maximum keeps overlapping glyphs, or existing field content, from
                    // summing past full coverage.
                    f.at(px, py) = std::max(f.at(px, py), c);
                }
            // stb allocates a new bitmap for every glyph, and it is released here before the pen
            // moves on.
            stbtt_FreeBitmap(bmp, nullptr);
        }
        pen += adv * scale;
        if (i + 1 < text.size())
            pen += scale * stbtt_GetCodepointKernAdvance(&impl_->info, cp, static_cast<unsigned char>(text[i + 1])) +
                   tracking;
    }
}

} // namespace contentgen::img
