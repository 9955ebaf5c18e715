/*
 * Builds every texture the module ships and writes each encoded file through the context, or
 * alternatively renders all of them into one labelled contact sheet. Each catalogue entry is a
 * job, a deferred closure that generates its pictures only when called and returns one or more
 * Output values holding a path, an encoding kind and the face images. run calls every job in
 * catalogue order, encodes each output and stops at the first encode or write failure.
 * writeContactSheet calls the same jobs but thumbnails the faces instead of encoding them, so
 * jobs() is the single list both paths share.
 */
#include "textures/Textures.h"

#include "image/Ops.h"
#include "image/Text.h"
#include "textures/Generators.h"

#include <cstdio>
#include <functional>

namespace contentgen::textures {

using img::Color;
using img::Image;
using img::PngLayout;

// A PNG output carries a single face, and encode reads only faces[0] for this kind.
Output Output::pngFile(std::string name, Image im, PngLayout layout)
{
    Output o;
    o.path = std::move(name);
    o.kind = Kind::Png;
    o.png = layout;
    o.faces.push_back(std::move(im));
    return o;
}

// The gray flag is only stored here; it reaches the JPEG encoder at encode time, together with a
// fixed quality of 90.
Output Output::jpegFile(std::string name, Image im, bool gray)
{
    Output o;
    o.path = std::move(name);
    o.kind = Kind::Jpeg;
    o.grayJpeg = gray;
    o.faces.push_back(std::move(im));
    return o;
}

// Every face is kept in the given order, which encodeDds and unfoldCube both rely on.
Output Output::ddsCube(std::string name, std::vector<Image> faces, img::Dxt dxt)
{
    Output o;
    o.path = std::move(name);
    o.kind = Kind::Dds;
    o.dxt = dxt;
    o.faces = std::move(faces);
    return o;
}

namespace {

using Job = std::function<std::vector<Output>()>;

// Only catalogue names get this prefix; loading.jpg and dialog.png are built without it and so are
// written at the top level.
std::string tex(const char* name) { return std::string("textures/") + name; }

// The lambda captures the literal name and the function pointer by value, so building the job list
// is cheap and the picture is generated only when the job runs.
Job png(const char* name, Image (*make)(), PngLayout layout = PngLayout::Rgb)
{
    return [=] { return std::vector<Output>{Output::pngFile(tex(name), make(), layout)}; };
}

Job jpeg(const char* name, Image (*make)(), bool gray = false)
{
    return [=] { return std::vector<Output>{Output::jpegFile(tex(name), make(), gray)}; };
}

// One generator call yields both maps, so the diffuse and specular files always come from the same
// Material, with the diffuse file listed first.
Job material(const char* diffuse, const char* specular, Material (*make)())
{
    return [=] {
        Material m = make();
        return std::vector<Output>{Output::jpegFile(tex(diffuse), std::move(m.diffuse)),
                                   Output::jpegFile(tex(specular), std::move(m.specular))};
    };
}

Job flat(const char* name, Color c)
{
    return [=] { return std::vector<Output>{Output::pngFile(tex(name), flatColour(c), PngLayout::Rgb)}; };
}

// Every file of the module, in the order of the texture catalogue where
// one job makes several files.
std::vector<Job> jobs()
{
    return {
        flat("white.png", Color(1, 1, 1)),
        flat("black.png", Color(0, 0, 0)),
        flat("orange.png", Color(0.94f, 0.42f, 0.07f)),
        flat("blue.png", Color(0.2f, 0.45f, 1.0f)),
        flat("green.png", Color(0.35f, 0.8f, 0.25f)),
        material("sand.jpg", "sand_specular.jpg", sand),
        jpeg("mud.jpg", mud),
        material("metal_cube_side.jpg", "metal_cube_side_specular.jpg", metalCubeSide),
        material("concrete.jpg", "concrete_specular.jpg", concrete),
        material("wall.jpg", "wall_specular.jpg", brickWall),
        material("wall2.jpg", "wall2_specular.jpg", tiledWall),
        material("bumpy_metal.jpg", "bumpy_metal_specular.jpg", bumpyMetal),
        material("metal_wall.jpg", "metal_wall_specular.jpg", metalWall),
        png("sparks.png", sparks),
        png("flash_animated_single1.png", flashStrip),
        png("mirel_stjerne.png", star),
        png("hand_texture.png", handSkin),
        png("hand_light.png", handLight),
        material("blue_ground.jpg", "blue_ground_specular.jpg", blueGround),
        png("pointlight.png", pointLight),
        jpeg("radial_electricity.jpg", radialElectricity),
        png("orvo_logo.png", logo, PngLayout::Rgba),
        png("gradient.png", gradientStrip),
        material("wood_diffuse.jpg", "wood_specular.jpg", wood),
        material("floor.jpg", "floor_specular.jpg", floorTiles),
        png("korridor_flash.png", corridorFlash),
        png("egreets.png", greetings, PngLayout::Rgba),
        [] {
            // The reptile generator yields three maps; the normal map is written under the _dot3
            // name.
            Reptile r = reptile();
            return std::vector<Output>{Output::jpegFile(tex("reptile.jpg"), std::move(r.diffuse)),
                                       Output::jpegFile(tex("reptile_specular.jpg"), std::move(r.specular)),
                                       Output::jpegFile(tex("reptile_dot3.jpg"), std::move(r.normal))};
        },
        jpeg("mountains.jpg", mountains),
        jpeg("clouds.jpg", clouds),
        material("mossy_rock.jpg", "mossy_rock_specular.jpg", mossyRock),
        material("flagstones.jpg", "flagstones_specular.jpg", flagstones),
        material("railing.jpg", "railing_specular.jpg", railing),
        material("stone_blocks.jpg", "stone_blocks_specular.jpg", stoneBlocks),
        png("grass_strands.png", grassStrands, PngLayout::Rgba),
        jpeg("grass_ground.jpg", grassGround),
        jpeg("sg_lensflare_6.jpg", lensFlare),
        png("scanlines.png", scanlines),
        png("angel.png", angel, PngLayout::Rgba),
        jpeg("perlin_noise_seamless.jpg", perlinNoise, true),
        jpeg("clowns.jpg", stainedGlass),
        material("rubiks.jpg", "rubiks_specular.jpg", rubiks),
        material("cobbles.jpg", "cobbles_specular.jpg", cobbles),
        jpeg("brushed_metal.jpg", brushedMetal),
        material("blue_rusted_metal.jpg", "blue_rusted_metal_specular.jpg", blueRustedMetal),
        [] { return std::vector<Output>{Output::ddsCube(tex("cubelight_cube.dds"), cubeLightFaces(128), img::Dxt::Dxt1)}; },
        [] {
            return std::vector<Output>{
                Output::ddsCube(tex("NightPath_256_cubemap.dds"), nightPathFaces(256), img::Dxt::Dxt1)};
        },
        [] { return std::vector<Output>{Output::jpegFile("loading.jpg", titlePicture(1024, 768))}; },
        [] { return std::vector<Output>{Output::pngFile("dialog.png", titlePicture(256, 142), PngLayout::Rgb)}; },
    };
}

// An empty result is how run and its error message learn that encoding failed; the trailing return
// covers a kind value outside the three handled cases.
std::vector<uint8_t> encode(const Output& o)
{
    switch (o.kind) {
    case Output::Kind::Png: return img::encodePng(o.faces[0], o.png);
    case Output::Kind::Jpeg: return img::encodeJpeg(o.faces[0], o.grayJpeg, 90);
    case Output::Kind::Dds: return img::encodeDds(o.faces, o.dxt);
    }
    return {};
}

} // namespace

// Returns 0 when every file is written and 1 at the first failure; files written before the
// failure are left in place.
int run(const Context& ctx)
{
    // The logo, the greetings and the title are set in DejaVu.
    for (const char* style : {"DejaVuSans", "DejaVuSans-Bold"}) {
        // The fonts are checked before any job runs, so a missing font stops the run before any
        // file is written.
        if (!img::Font(img::dejavuPath(style)).ok()) {
            std::fprintf(stderr, "contentgen: cannot read %s (Debian package fonts-dejavu-core)\n",
                         img::dejavuPath(style).c_str());
            return 1;
        }
    }
    // Each file announces itself as it is written: that is the progress.
    for (const Job& job : jobs()) {
        // Calling the job generates its pictures now; each output's bytes are dropped once
        // written, so only one job's pictures are held at a time.
        for (const Output& o : job()) {
            std::vector<uint8_t> bytes = encode(o);
            if (bytes.empty()) {
                std::fprintf(stderr, "contentgen: cannot encode %s\n", o.path.c_str());
                return 1;
            }
            // A failed write ends the run with 1 and no later job is generated.
            if (!ctx.writeFile(o.path, bytes))
                return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- contact sheet

namespace {

// A cube map unfolded as a cross: +Y above, -X +Z +X -Z across, -Y below.
Image unfoldCube(const std::vector<Image>& faces, int cell)
{
    // Four cells wide and three high with a transparent background, so the six unused cells show
    // the checkerboard in thumbnail; at 64-pixel cells the cross is 256 x 192.
    Image out(cell * 4, cell * 3, Color(0, 0, 0, 0));
    // Entry f is the {column, row} of face f in +X, -X, +Y, -Y, +Z, -Z order: +X goes to column 2
    // of the middle row, +Y to column 1 of the top row.
    const int place[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};
    for (int f = 0; f < 6; ++f)
        out.blit(faces[f].resized(cell, cell), place[f][0] * cell, place[f][1] * cell);
    return out;
}

// Fits im into a box of w x h, keeping its proportions; transparent parts
// show a checkerboard.
Image thumbnail(const Image& im, int w, int h)
{
    // The tighter axis sets the scale: a 256 x 192 cross in a 152 x 152 box gives min(0.594,
    // 0.792) = 0.594, so the thumbnail is 152 x 114.
    float scale = std::min(static_cast<float>(w) / im.width(), static_cast<float>(h) / im.height());
    // The floor of 1 keeps a very thin source from collapsing to a zero-sized picture.
    int tw = std::max(1, static_cast<int>(im.width() * scale));
    int th = std::max(1, static_cast<int>(im.height() * scale));
    Image small = im.resized(tw, th);
    Image box(w, h, Color(0.12f, 0.12f, 0.13f));
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            // The checker squares are 8 pixels and counted from the thumbnail's corner, not the
            // box's.
            float check = ((x / 8 + y / 8) & 1) ? 0.35f : 0.25f;
            const Color& c = small.at(x, y);
            float a = img::clamp01(c.a);
            // The thumbnail is centred; for 152 x 114 in 152 x 152 it starts 19 rows down, and the
            // rows above and below keep the dark box colour.
            box.at(x + (w - tw) / 2, y + (h - th) / 2) =
                Color(img::lerp(check, c.r, a), img::lerp(check, c.g, a), img::lerp(check, c.b, a));
        }
    return box;
}

} // namespace

bool writeContactSheet(const std::string& path)
{
    // Each cell is 160 pixels square with an 18-pixel label strip below it, nine cells to a row.
    const int cell = 160, label = 18, columns = 9;
    std::vector<std::pair<std::string, Image>> tiles;
    std::vector<Job> all = jobs();
    Progress progress("contact sheet");
    for (size_t i = 0; i < all.size(); ++i) {
        for (Output& o : all[i]()) {
            // Cube maps are unfolded at 64 pixels a face; every other output shows only its first
            // face.
            Image shown = o.kind == Output::Kind::Dds ? unfoldCube(o.faces, 64) : o.faces[0];
            // Strips the nine-character textures/ prefix so labels show bare file names.
            std::string name = o.path.rfind("textures/", 0) == 0 ? o.path.substr(9) : o.path;
            // Thumbnails are cell - 8 pixels, leaving the 4-pixel margin that the blit offset
            // below assumes.
            tiles.emplace_back(name, thumbnail(shown, cell - 8, cell - 8));
        }
        // Progress advances per job, so a job that yields several files counts as one step.
        progress.update(static_cast<double>(i + 1) / all.size());
    }
    progress.done();

    // Rounds up so a partial last row still gets space: 50 tiles give (50 + 8) / 9 = 6 rows.
    const int rows = static_cast<int>((tiles.size() + columns - 1) / columns);
    // The extra 40 pixels at the top hold the title line.
    Image sheet(columns * cell, rows * (cell + label) + 40, Color(0.06f, 0.06f, 0.07f));
    img::Font font(img::dejavuPath("DejaVuSans"));
    img::Font bold(img::dejavuPath("DejaVuSans-Bold"));
    // A font failure here returns false after all pictures were generated, and nothing is written.
    if (!font.ok() || !bold.ok()) {
        std::fprintf(stderr, "contentgen: cannot read the DejaVu fonts\n");
        return false;
    }
    // Text is drawn into a separate coverage field and blended onto the sheet in one pass
    // afterwards.
    img::Field text(sheet.width(), sheet.height());
    bold.draw(text, "Orvo content: " + std::to_string(tiles.size()) + " pictures", 8, 26, 20);
    for (size_t i = 0; i < tiles.size(); ++i) {
        int cx = static_cast<int>(i % columns) * cell, cy = 40 + static_cast<int>(i / columns) * (cell + label);
        sheet.blit(tiles[i].second, cx + 4, cy + 4);
        float size = 12.0f;
        // Shrinks a long label by half points until it fits within cell - 6 pixels, stopping at 7
        // points, where it may still overflow.
        while (size > 7.0f && font.measure(tiles[i].first, size) > cell - 6)
            size -= 0.5f;
        font.draw(text, tiles[i].first, cx + 4, cy + cell + 10, size);
    }
    // Each pixel moves toward the pale text colour by its coverage, so untouched pixels keep their
    // picture colour.
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            sheet.at(x, y) = img::mix(sheet.at(x, y), Color(0.9f, 0.88f, 0.82f), text.at(x, y));

    std::vector<uint8_t> bytes = img::encodePng(sheet, PngLayout::Rgb);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "contentgen: cannot write %s\n", path.c_str());
        if (f)
            std::fclose(f);
        return false;
    }
    // A failing fclose returns false without printing a message.
    if (std::fclose(f) != 0)
        return false;
    std::printf("wrote %s\n", path.c_str());
    return true;
}

} // namespace contentgen::textures
