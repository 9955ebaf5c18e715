/*
 * Builds one RGB picture that lays cells out in a grid under a title band, with a caption band
 * below each cell, and writes it as a PNG. The gap and caption height follow from the cell height,
 * and columnsFor() picks a grid shape near 16:9. The constructor fixes the layout, fills the
 * background and draws the title. place() then scales a picture into cell i and draws its caption
 * through drawText(). readPicture() loads a PNG into the same top-row-first Picture layout.
 */
#include "sheet/TileSheet.h"

#include "image/PngWriter.h"
#include "image/Text.h"
#include "loaders/PNGLoader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace contentgen::sheet {

namespace {

const uint8_t kBackground[3] = {44, 44, 52};
const uint8_t kMissing[3] = {96, 16, 16};
const uint8_t kText[3] = {236, 232, 216};

// The caption band grows with the cell so that it keeps its size relative
// to the pictures when the sheet is viewed scaled down.
int captionHeightFor(int cellHeight) { return std::clamp(cellHeight / 8, 16, 64); }
// With 160-pixel cells the gap is 3 and the caption band 20; with 480-pixel cells they are 10 and
// 60.
int gapFor(int cellHeight) { return std::clamp(cellHeight / 48, 3, 12); }

} // namespace

bool readPicture(const std::string& path, Picture& out, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot open " + path;
        return false;
    }
    // The whole file is read into memory before decoding.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    corvane::DecodedImage image;
    std::string why;
    if (!corvane::decodePNG(bytes.data(), bytes.size(), image, &why)) {
        if (error)
            *error = path + ": " + why;
        return false;
    }
    // The decoder keeps the bottom row first; pictures here are top first.
    const int channels = corvane::bytesPerPixel(image.format);
    out = Picture(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixels.data() + static_cast<size_t>(image.height - 1 - y) * image.width * channels;
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* s = row + static_cast<size_t>(x) * channels;
            uint8_t* d = out.pixel(x, y);
            // Three or more channels keep the first three and drop any alpha. One or two channels
            // spread the first byte as grey.
            if (channels >= 3) {
                d[0] = s[0], d[1] = s[1], d[2] = s[2];
            } else {
                d[0] = d[1] = d[2] = s[0];
            }
        }
    }
    return true;
}

int TileSheet::columnsFor(int count, int cellWidth, int cellHeight)
{
    // Tries every column count and keeps the one whose sheet aspect is closest to 16:9 on a log
    // scale, plus a small charge for empty cells; a tie keeps fewer columns. For 3 cells of
    // 480×160 (steps of 483 by 183), one column costs about 0.70, three cost about 1.49, and two
    // cost about 0.48 (0.40 for the aspect plus 0.08 for one empty cell), so two are chosen.
    if (count <= 1 || cellWidth <= 0 || cellHeight <= 0)
        return 1;
    const int gap = gapFor(cellHeight);
    const double stepX = cellWidth + gap;
    const double stepY = cellHeight + captionHeightFor(cellHeight) + gap;
    const double target = 16.0 / 9.0;
    int best = 1;
    double bestCost = 1e30;
    for (int c = 1; c <= count; ++c) {
        int rows = (count + c - 1) / c;
        if (c > 1 && (rows - 1) * c >= count)
            continue; // a whole empty row: fewer columns do the same
        double aspect = c * stepX / (rows * stepY);
        double empty = static_cast<double>(c * rows - count) / count;
        double cost = std::abs(std::log(aspect / target)) + 0.25 * empty;
        if (cost < bestCost - 1e-9) {
            bestCost = cost;
            best = c;
        }
    }
    return best;
}

TileSheet::TileSheet(int count, int cellWidth, int cellHeight, const std::string& title, int columns)
    : count_(count), cellWidth_(cellWidth), cellHeight_(cellHeight)
{
    if (count < 1 || cellWidth < 1 || cellHeight < 1 || cellWidth > 16384 || cellHeight > 16384) {
        error_ = "a sheet needs at least one picture of a usable size";
        return;
    }
    // A given column count is capped at count; zero or less asks columnsFor() instead.
    columns_ = columns > 0 ? std::min(columns, count) : columnsFor(count, cellWidth, cellHeight);
    rows_ = (count + columns_ - 1) / columns_;
    gap_ = gapFor(cellHeight);
    captionHeight_ = captionHeightFor(cellHeight);
    titleHeight_ = captionHeight_ * 3 / 2;
    const int64_t width = static_cast<int64_t>(columns_) * (cellWidth + gap_) + gap_;
    const int64_t height = titleHeight_ + gap_ + static_cast<int64_t>(rows_) * (cellHeight + captionHeight_ + gap_);
    // Each side is capped at 32768 pixels and the whole at 2^28 pixels. For 2 columns and 2 rows
    // of 480×160 cells the width is 2 × 483 + 3 = 969 and the height 30 + 3 + 2 × 183 = 399.
    if (width > 32768 || height > 32768 || width * height > (int64_t(1) << 28)) {
        error_ = "the sheet would be too large (" + std::to_string(width) + "x" + std::to_string(height) + ")";
        return;
    }
    font_ = std::make_unique<img::Font>(img::dejavuPath("DejaVuSans"));
    bold_ = std::make_unique<img::Font>(img::dejavuPath("DejaVuSans-Bold"));
    // Once error_ is set, place() ignores its calls and write() returns the error.
    if (!font_->ok() || !bold_->ok()) {
        error_ = "cannot read the DejaVu fonts (" + font_->path() + ")";
        return;
    }
    sheet_ = Picture(static_cast<int>(width), static_cast<int>(height));
    for (size_t i = 0; i < sheet_.rgb.size(); i += 3)
        std::copy(kBackground, kBackground + 3, sheet_.rgb.begin() + static_cast<std::ptrdiff_t>(i));
    drawText({gap_, 0, sheet_.width - 2 * gap_, titleHeight_}, title, true);
}

TileSheet::~TileSheet() = default;

TileSheet::Rect TileSheet::cell(int i) const
{
    // Cells run row by row, left to right.
    const int column = i % columns_, row = i / columns_;
    return {gap_ + column * (cellWidth_ + gap_), titleHeight_ + gap_ + row * (cellHeight_ + captionHeight_ + gap_),
            cellWidth_, cellHeight_};
}

TileSheet::Rect TileSheet::caption(int i) const
{
    Rect c = cell(i);
    return {c.x, c.y + c.height, c.width, captionHeight_};
}

void TileSheet::place(int i, const Picture& picture, const std::string& text)
{
    // Calls on a failed sheet, or with an index outside 0..count - 1, are ignored.
    if (!ok() || i < 0 || i >= count_)
        return;
    const Rect c = cell(i);
    // A missing picture fills the whole cell with kMissing.
    if (picture.empty() || picture.width < 1 || picture.height < 1) {
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                std::copy(kMissing, kMissing + 3, sheet_.pixel(c.x + x, c.y + y));
    } else {
        // Each cell pixel averages the picture's pixels under it (at least
        // the nearest one, when the picture is smaller than the cell).
        for (int y = 0; y < c.height; ++y) {
            // Source rows y0..y1 are the ones under cell row y. A 320-pixel-high picture in a
            // 160-pixel cell gives rows 2y and 2y + 1, whose average is rounded by adding n / 2.
            int y0 = static_cast<int>(static_cast<int64_t>(y) * picture.height / c.height);
            int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * picture.height / c.height));
            for (int x = 0; x < c.width; ++x) {
                int x0 = static_cast<int>(static_cast<int64_t>(x) * picture.width / c.width);
                int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * picture.width / c.width));
                uint32_t sum[3] = {0, 0, 0};
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) {
                        const uint8_t* s = picture.pixel(sx, sy);
                        sum[0] += s[0], sum[1] += s[1], sum[2] += s[2];
                    }
                const uint32_t n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
                uint8_t* d = sheet_.pixel(c.x + x, c.y + y);
                for (int k = 0; k < 3; ++k)
                    d[k] = static_cast<uint8_t>((sum[k] + n / 2) / n);
            }
        }
    }
    drawText(caption(i), text, false);
}

void TileSheet::drawText(const Rect& box, const std::string& text, bool bold)
{
    const img::Font& font = bold ? *bold_ : *font_;
    float size = box.height * 0.62f;
    // Starts at 62% of the box height and shrinks by half a point until the text fits the box
    // width less 4 pixels. It stops at 8 even if the text still does not fit: a 20-pixel caption
    // starts at 12.4.
    while (size > 8.0f && font.measure(text, size) > box.width - 4)
        size -= 0.5f;
    img::Field cover(box.width, box.height);
    // The baseline sits at 74% of the box height, 2 pixels in from the left.
    font.draw(cover, text, 2.0f, box.height * 0.74f, size);
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) {
            // Each covered pixel moves towards kText by its coverage, so glyph edges blend with
            // what lies beneath.
            float a = cover.at(x, y);
            if (a <= 0.0f)
                continue;
            uint8_t* d = sheet_.pixel(box.x + x, box.y + y);
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<uint8_t>(std::lround(d[k] + (kText[k] - d[k]) * a));
        }
}

bool TileSheet::write(const std::string& path, std::string* error) const
{
    if (!ok()) {
        if (error)
            *error = error_;
        return false;
    }
    return corvane::writePng(path, sheet_.width, sheet_.height, 3, sheet_.rgb.data(), false, 6, error);
}

} // namespace contentgen::sheet
