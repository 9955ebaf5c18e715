#pragma once

// The model sheet: every bin of the catalogue's models drawn from three
// angles with its texture under a directional light and ambient, each cell
// labelled "file bin N: what", all on one PNG. The bins are drawn from the
// model's rmsh bytes as the demo's loader reads them, so what the sheet
// shows is what the file holds.
//
//   HiddenContext gl;                        // or any current GL context
//   ModelSheetOptions options{"build/bin/content/textures/"};
//   std::unique_ptr<TileSheet> sheet = renderModelSheet(models, options, &error);
//   sheet->write("models.png", &error);

#include "meshes/Model.h"
#include "sheet/TileSheet.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace contentgen::sheet {

// A hidden SDL window with a current OpenGL context and GLEW initialised,
// for drawing without showing anything (under Xvfb when there is no
// display).
class HiddenContext {
public:
    HiddenContext();
    ~HiddenContext();
    HiddenContext(const HiddenContext&) = delete;
    HiddenContext& operator=(const HiddenContext&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::string error_;
};

// A model of the sheet: its file name and its bins.
struct SheetModel {
    std::string file;
    meshes::Model model;
};

struct ModelSheetOptions {
    // Where the bins' textures are read, ending in "/".
    std::string textureDirectory;
    // Pixels of each of a bin's three views on the sheet.
    int viewSize = 160;
};

// Draws one model's bins. Needs a current GL context with GLEW initialised.
class BinRenderer {
public:
    // viewSize: pixels of one view as drawn (the sheet scales it down).
    BinRenderer(const std::string& textureDirectory, int viewSize);
    ~BinRenderer();
    BinRenderer(const BinRenderer&) = delete;
    BinRenderer& operator=(const BinRenderer&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // The three views of every bin of the model, side by side in one
    // picture per bin (3 × viewSize by viewSize): from the front right and
    // above, from the back left, and from high above. An empty bin gives an
    // empty picture. False with the reason when the model's bytes do not
    // load.
    bool render(const meshes::Model& model, std::vector<Picture>& views, std::string* error);

    // Textures that could not be read so far (each drawn as a magenta
    // checker instead), with the reason.
    const std::vector<std::string>& textureProblems() const { return textureProblems_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
    std::vector<std::string> textureProblems_;
};

// The whole sheet for the models (every bin one cell), or null with the
// reason. Needs a current GL context.
std::unique_ptr<TileSheet> renderModelSheet(const std::vector<SheetModel>& models, const ModelSheetOptions& options,
                                            std::string* error);

} // namespace contentgen::sheet
