#pragma once

#include "image/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace contentgen::img {

// A TrueType font (stb_truetype) that draws antialiased text coverage.
class Font {
public:
    // Loads the font file; ok() tells whether it worked.
    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }

    // Width in pixels of text set at the given pixel height (cap-to-descender
    // size as stb_truetype's ScaleForPixelHeight), with extra letter spacing.
    float measure(const std::string& text, float pixelHeight, float tracking = 0.0f) const;

    // Draws text with its baseline starting at (x, y) into f, keeping the
    // larger coverage where glyphs overlap. Only ASCII is set.
    void draw(Field& f, const std::string& text, float x, float y, float pixelHeight, float tracking = 0.0f) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    bool ok_ = false;
};

// The DejaVu font file of the given style ("DejaVuSans-Bold",
// "DejaVuSerif", ...) from fonts-dejavu-core.
std::string dejavuPath(const std::string& style);

} // namespace contentgen::img
