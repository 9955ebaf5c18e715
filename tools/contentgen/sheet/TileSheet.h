#pragma once

// Review sheets: many pictures of one size tiled on one PNG, each with a
// caption under it and a title line on top. The storyboard tiles captured
// frames with it, the model sheet its views of every bin.
//
//   TileSheet sheet(count, 640, 360, "beats 300 to 340");
//   if (!sheet.ok()) ... sheet.error()
//   sheet.place(i, picture, "beat 300");   // for every i < count
//   sheet.write("out.png", &error);

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace contentgen::img {
class Font;
}

namespace contentgen::sheet {

// An 8-bit RGB picture, top row first, rows tightly packed.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    Picture() = default;
    Picture(int w, int h, uint8_t grey = 0)
        : width(w), height(h), rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, grey)
    {
    }
    bool empty() const { return rgb.empty(); }
    uint8_t* pixel(int x, int y) { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
    const uint8_t* pixel(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// Reads a PNG file (any colour type; alpha dropped, grey expanded) into a
// picture; false with the reason in *error.
bool readPicture(const std::string& path, Picture& out, std::string* error);

class TileSheet {
public:
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
    };

    // A sheet for `count` pictures of cellWidth × cellHeight in `columns`
    // columns (0: chosen from the count, see columnsFor). Caption and title
    // lines are sized from the cell height so that they stay readable when
    // the whole sheet is viewed scaled down.
    TileSheet(int count, int cellWidth, int cellHeight, const std::string& title, int columns = 0);
    ~TileSheet();
    TileSheet(const TileSheet&) = delete;
    TileSheet& operator=(const TileSheet&) = delete;

    // False when the sizes are unusable or the caption font cannot be read.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // The column count whose sheet comes closest to a 16:9 screen, fewer
    // empty cells breaking ties.
    static int columnsFor(int count, int cellWidth, int cellHeight);

    int count() const { return count_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int captionHeight() const { return captionHeight_; }
    // Where picture i lands on the sheet.
    Rect cell(int i) const;
    // Where the caption of picture i is written (just under its cell).
    Rect caption(int i) const;

    // Copies the picture into cell i (box-filtered down or repeated up when
    // its size differs from the cell's) and writes the caption under it,
    // shrunk to fit the cell's width. An empty picture leaves the cell dark
    // red, marking a picture that is missing.
    void place(int i, const Picture& picture, const std::string& caption);

    const Picture& picture() const { return sheet_; }
    // Writes the sheet as an RGB PNG; false with the reason in *error.
    bool write(const std::string& path, std::string* error) const;

private:
    void drawText(const Rect& box, const std::string& text, bool bold);

    int count_ = 0;
    int cellWidth_ = 0, cellHeight_ = 0;
    int columns_ = 1, rows_ = 1;
    int gap_ = 0, captionHeight_ = 0, titleHeight_ = 0;
    Picture sheet_;
    std::unique_ptr<img::Font> font_;
    std::unique_ptr<img::Font> bold_;
    std::string error_;
};

} // namespace contentgen::sheet
