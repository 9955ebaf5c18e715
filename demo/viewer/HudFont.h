#pragma once

#include "core/Ref.h"
#include "gpu/Texture.h"

#include <string>
#include <vector>

namespace orvo {

// The printable ASCII characters of a TrueType font baked once, at one
// pixel height, into an alpha texture, with each character's place in it
// and its advance: what the HUD sets its text with.
class HudFont {
public:
    // Where a character sits in the texture and on the line.
    struct Glyph {
        float u0, v0, u1, v1; // texture rectangle
        float x0, y0, x1, y1; // quad relative to the pen on the baseline, y down
        float advance;
    };

    // The DejaVu font the HUD uses.
    static std::string defaultPath();

    // Reads the font file and bakes it; needs a GL context. False with the
    // reason in *error.
    bool load(const std::string& path, float pixelHeight, std::string* error);

    bool loaded() const { return texture_ != nullptr; }
    const corvane::Texture2D& texture() const { return *texture_; }
    // The glyph of a printable ASCII character; others give the '?' glyph.
    const Glyph& glyph(char c) const;
    float lineHeight() const { return lineHeight_; }
    float ascent() const { return ascent_; }
    // The width of the text set on one line.
    float width(const char* text) const;

private:
    static constexpr int kFirst = 32, kCount = 95;
    corvane::Ref<corvane::Texture2D> texture_;
    std::vector<Glyph> glyphs_;
    float lineHeight_ = 0.0f;
    float ascent_ = 0.0f;
};

} // namespace orvo
