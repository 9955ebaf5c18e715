// The generated texture catalogue, read back from build/bin/content with
// independent PNG, JPEG and DDS readers.

#include "ImageFiles.h"

#include "textures/Generators.h"
#include "textures/Textures.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvo::test {
namespace {

namespace fs = std::filesystem;

// ORVO_BIN_DIR is a string literal joined to "/content/" at compile time; the trailing slash lets
// callers append a relative path directly, as load does with "textures/" + name.
const std::string kContent = ORVO_BIN_DIR "/content/";

// The texture catalogue, in loading order.
const std::vector<std::string> kCatalogue = {
    "white.png", "black.png", "orange.png", "blue.png", "green.png", "sand.jpg", "sand_specular.jpg", "mud.jpg",
    "metal_cube_side.jpg", "metal_cube_side_specular.jpg", "concrete.jpg", "concrete_specular.jpg", "wall.jpg",
    "wall_specular.jpg", "wall2.jpg", "wall2_specular.jpg", "bumpy_metal.jpg", "bumpy_metal_specular.jpg",
    "metal_wall.jpg", "metal_wall_specular.jpg", "sparks.png", "flash_animated_single1.png", "mirel_stjerne.png",
    "hand_texture.png", "hand_light.png", "blue_ground.jpg", "blue_ground_specular.jpg", "pointlight.png",
    "radial_electricity.jpg", "orvo_logo.png", "gradient.png", "wood_diffuse.jpg", "wood_specular.jpg", "floor.jpg",
    "floor_specular.jpg", "korridor_flash.png", "egreets.png", "reptile.jpg", "reptile_specular.jpg",
    "reptile_dot3.jpg", "mountains.jpg", "clouds.jpg", "mossy_rock.jpg", "mossy_rock_specular.jpg", "flagstones.jpg",
    "flagstones_specular.jpg", "railing.jpg", "railing_specular.jpg", "stone_blocks.jpg", "stone_blocks_specular.jpg",
    "grass_strands.png", "grass_ground.jpg", "sg_lensflare_6.jpg", "scanlines.png", "angel.png",
    "perlin_noise_seamless.jpg", "clowns.jpg", "rubiks.jpg", "rubiks_specular.jpg", "cobbles.jpg",
    "cobbles_specular.jpg", "brushed_metal.jpg", "blue_rusted_metal.jpg", "blue_rusted_metal_specular.jpg",
    "cubelight_cube.dds", "NightPath_256_cubemap.dds"};

// Picks the reader by file extension. The size check runs first, so compare never gets a start
// position before the string begins; for example, "a.png" against ".jpeg" returns false.
bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Any PNG or JPEG of the content tree, as 8-bit pixels.
Picture load(const std::string& relative)
{
    std::string path = kContent + relative;
    // Any name not ending in .png goes to the JPEG reader, so a .dds name would be read as a JPEG;
    // the catalogue test sends .dds files to readDds before it ever calls load.
    if (endsWith(relative, ".png")) {
        PngFile f = readPng(path);
        // A failed read is only a non-fatal EXPECT, so the caller still gets f.picture and the
        // later checks run on whatever it holds.
        EXPECT_TRUE(f.ok) << path;
        return f.picture;
    }
    JpegFile f = readJpeg(path);
    EXPECT_TRUE(f.ok) << path;
    return f.picture;
}

TEST(TextureCatalogue, EveryNameLoadsAsTheKindOfTextureItNeeds)
{
    // The count pins the catalogue, so adding or dropping a name without updating it fails here.
    // The determinism test below also counts against kCatalogue.size().
    ASSERT_EQ(kCatalogue.size(), 66u);
    // Only these four PNGs must carry an alpha channel; every other PNG must be plain 8-bit RGB.
    const std::vector<std::string> withAlpha = {"orvo_logo.png", "egreets.png", "grass_strands.png", "angel.png"};
    for (const std::string& name : kCatalogue) {
        SCOPED_TRACE(name);
        std::string path = kContent + "textures/" + name;
        ASSERT_TRUE(fs::exists(path));
        // DDS files are cube maps, checked only by their caps2 flag and face count; continue skips
        // the 2-D size checks below for them.
        if (endsWith(name, ".dds")) {
            DdsFile d = readDds(path);
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.caps2 & 0x200u, 0x200u) << "a cube map";
            EXPECT_EQ(d.faces.size(), 6u);
            continue;
        }
        if (endsWith(name, ".png")) {
            PngFile f = readPng(path);
            ASSERT_TRUE(f.ok);
            EXPECT_EQ(f.bitDepth, 8);
            bool alpha = std::find(withAlpha.begin(), withAlpha.end(), name) != withAlpha.end();
            EXPECT_EQ(f.colorType, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB);
        } else {
            JpegFile f = readJpeg(path);
            ASSERT_TRUE(f.ok);
            // Only the noise texture must decode as single-channel grey; a grey JPEG under any
            // other name, or a colour one under this name, fails.
            EXPECT_EQ(f.gray, name == "perlin_noise_seamless.jpg");
        }
        // The file is decoded a second time through load so the size checks see the same Picture
        // that other tests use. For example, a 3-channel row 1022 pixels wide is 3066 bytes; 3066
        // % 4 = 2, so it fails.
        Picture p = load("textures/" + name);
        // One-row images would load as 1-D textures; every name here is sampled in 2-D.
        EXPECT_GE(p.height, 2);
        // Rows whose length is a multiple of 4 bytes upload the same under any unpack alignment.
        EXPECT_EQ(p.width * p.channels % 4, 0);
    }
}

// These two pictures lie at the content root, not under textures/, so they are read by explicit
// path and are not part of kCatalogue.
TEST(TextureCatalogue, LoadingAndDialogPictures)
{
    JpegFile loading = readJpeg(kContent + "loading.jpg");
    ASSERT_TRUE(loading.ok);
    EXPECT_FALSE(loading.gray);
    EXPECT_EQ(loading.picture.width, 1024);
    EXPECT_EQ(loading.picture.height, 768);
    PngFile dialog = readPng(kContent + "dialog.png");
    ASSERT_TRUE(dialog.ok);
    EXPECT_EQ(dialog.picture.width, 256);
    EXPECT_EQ(dialog.picture.height, 142);
    // A picture, not a blank: the scene is lit and the title is bright.
    for (const Picture* p : {&loading.picture, &dialog.picture}) {
        // Luminance is summed over every pixel and then divided by the pixel count. A mean between
        // 20 and 160 rules out near-black or washed-out images, and the peak above 230 needs at
        // least one bright pixel.
        float mean = 0, peak = 0;
        for (int y = 0; y < p->height; ++y)
            for (int x = 0; x < p->width; ++x) {
                mean += p->luminance(x, y);
                peak = std::max(peak, p->luminance(x, y));
            }
        // The float cast makes the division per pixel; for loading.jpg the divisor is 1024 × 768 =
        // 786432.
        mean /= static_cast<float>(p->width) * p->height;
        EXPECT_GT(mean, 20.0f);
        EXPECT_LT(mean, 160.0f);
        EXPECT_GT(peak, 230.0f);
    }
}

// ---------------------------------------------------------------- seamless tiling

// Mean differences across the wrap edge and across the edges inside the
// picture. JPEG codes 8x8 blocks independently, so the wrap edge (a block
// edge) is compared with the block edges inside: every eighth row and column.
struct Seams {
    float acrossColumns;  // between the last and the first column
    float betweenColumns; // the largest between columns 8k - 1 and 8k inside
    // The same pair for rows: acrossRows compares the last row with the first, and betweenRows is
    // the largest difference between rows 8k - 1 and 8k.
    float acrossRows, betweenRows;
};

Seams measureSeams(const Picture& p)
{
    // Averaging over the channels keeps scores comparable between 3- and 4-channel pictures.
    auto diff = [&](int x0, int y0, int x1, int y1) {
        const uint8_t *a = p.at(x0, y0), *b = p.at(x1, y1);
        float d = 0;
        for (int c = 0; c < p.channels; ++c)
            d += std::fabs(static_cast<float>(a[c]) - b[c]);
        return d / p.channels;
    };
    auto column = [&](int x0, int x1) {
        float d = 0;
        for (int y = 0; y < p.height; ++y)
            d += diff(x0, y, x1, y);
        return d / p.height;
    };
    auto row = [&](int y0, int y1) {
        float d = 0;
        for (int x = 0; x < p.width; ++x)
            d += diff(x, y0, x, y1);
        return d / p.width;
    };
    // Value-initialisation zeroes all four fields, so the max loops start from 0. A picture 8 or
    // fewer pixels wide or high keeps a between value of 0.
    Seams s{};
    s.acrossColumns = column(p.width - 1, 0);
    // Starting at 8 and stepping by 8 visits only block boundaries; a 256-wide picture gives 31
    // inside edges, from columns 7|8 through 247|248.
    for (int x = 8; x < p.width; x += 8)
        s.betweenColumns = std::max(s.betweenColumns, column(x - 1, x));
    s.acrossRows = row(p.height - 1, 0);
    for (int y = 8; y < p.height; y += 8)
        s.betweenRows = std::max(s.betweenRows, row(y - 1, y));
    return s;
}

// Keeps the top-left w × h corner by copying the first w pixels of each of the first h rows. No
// bounds are checked here, so w and h must not exceed the source size.
Picture crop(const Picture& p, int w, int h)
{
    Picture out;
    out.width = w;
    out.height = h;
    out.channels = p.channels;
    for (int y = 0; y < h; ++y)
        out.pixels.insert(out.pixels.end(), p.at(0, y), p.at(0, y) + static_cast<size_t>(w) * p.channels);
    return out;
}

// Textures that must tile in both directions. hand_texture.png is the only PNG among them, and its
// score is measured against the same 8-pixel grid.
const std::vector<std::string> kMaterials = {
    "sand.jpg", "sand_specular.jpg", "mud.jpg", "metal_cube_side.jpg", "metal_cube_side_specular.jpg", "concrete.jpg",
    "concrete_specular.jpg", "wall.jpg", "wall_specular.jpg", "wall2.jpg", "wall2_specular.jpg", "bumpy_metal.jpg",
    "bumpy_metal_specular.jpg", "metal_wall.jpg", "metal_wall_specular.jpg", "hand_texture.png", "blue_ground.jpg",
    "blue_ground_specular.jpg", "wood_diffuse.jpg", "wood_specular.jpg", "floor.jpg", "floor_specular.jpg",
    "reptile.jpg", "reptile_specular.jpg", "reptile_dot3.jpg", "mossy_rock.jpg", "mossy_rock_specular.jpg",
    "flagstones.jpg", "flagstones_specular.jpg", "railing.jpg", "railing_specular.jpg", "stone_blocks.jpg",
    "stone_blocks_specular.jpg", "grass_ground.jpg", "perlin_noise_seamless.jpg", "clowns.jpg", "rubiks.jpg",
    "rubiks_specular.jpg", "cobbles.jpg", "cobbles_specular.jpg", "brushed_metal.jpg", "blue_rusted_metal.jpg",
    "blue_rusted_metal_specular.jpg"};

TEST(TextureCatalogue, MaterialsTileWithoutSeams)
{
    for (const std::string& name : kMaterials) {
        SCOPED_TRACE(name);
        Picture p = load("textures/" + name);
        // At least 256 pixels each way guarantees at least 31 inside block edges to compare the
        // wrap seam against.
        EXPECT_GE(p.width, 256);
        EXPECT_GE(p.height, 256);
        Seams s = measureSeams(p);
        // The wrap seam may exceed the worst inside block edge by only half a level on average;
        // for example, betweenColumns 4.2 allows acrossColumns up to 4.7.
        EXPECT_LE(s.acrossColumns, s.betweenColumns + 0.5f);
        EXPECT_LE(s.acrossRows, s.betweenRows + 0.5f);
    }
    // The horizon wraps around the scene: it repeats across, not down.
    Seams m = measureSeams(load("textures/mountains.jpg"));
    EXPECT_LE(m.acrossColumns, m.betweenColumns + 0.5f);
}

TEST(TextureCatalogue, SeamMeasureFlagsPicturesThatDoNotTile)
{
    // Three quarters of a material do not tile: the measure must say so,
    // or the tiling test above proves nothing.
    for (const char* name : {"sand.jpg", "mud.jpg", "mossy_rock.jpg", "perlin_noise_seamless.jpg"}) {
        SCOPED_TRACE(name);
        Picture p = load(std::string("textures/") + name);
        // Cropping to three quarters puts the wrap edge in the middle of the content: the new last
        // column borders what was column 3w/4 - 1, which should not match column 0. A 256-wide
        // source gives 192, still a multiple of 8, so the wrap edge stays a block edge.
        Seams s = measureSeams(crop(p, p.width * 3 / 4, p.height * 3 / 4));
        EXPECT_GT(s.acrossColumns, s.betweenColumns + 0.5f);
        EXPECT_GT(s.acrossRows, s.betweenRows + 0.5f);
    }
}

// ---------------------------------------------------------------- specular maps

// How well the specular map is explained by the diffuse colour: the
// multiple correlation of specular luminance with the diffuse R, G and B
// (0: unrelated, 1: a linear function of the colour). Blue paint and rust
// differ in hue more than in luminance, so all three channels count.
float colourCorrelation(const Picture& diffuse, const Picture& specular)
{
    // Least squares spec ~ c0 + c1 r + c2 g + c3 b through the normal equations.
    double m[4][5] = {};
    // sy and syy collect the sum and the sum of squares of the specular values, for the total
    // variance used in R² below.
    double sy = 0, syy = 0;
    // Only the diffuse size drives the loops, so the specular map must be at least as large; the
    // test asserts equal sizes before calling.
    const double n = static_cast<double>(diffuse.width) * diffuse.height;
    for (int y = 0; y < diffuse.height; ++y)
        for (int x = 0; x < diffuse.width; ++x) {
            const uint8_t* c = diffuse.at(x, y);
            // The leading 1.0 is the intercept column. Scaling colours to 0..1 keeps the matrix
            // entries of similar size.
            const double v[4] = {1.0, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0};
            const double t = specular.luminance(x, y) / 255.0;
            // Accumulates XᵀX in m[0..3][0..3] and Xᵀy in column 4, giving a 4 × 5 augmented
            // system of normal equations.
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j)
                    m[i][j] += v[i] * v[j];
                m[i][4] += v[i] * t;
            }
            sy += t;
            syy += t * t;
        }
    // Gauss-Jordan elimination with partial pivoting: each pass swaps up the row with the largest
    // entry in column i, then clears column i from every other row, leaving a diagonal system.
    for (int i = 0; i < 4; ++i) {
        int pivot = i;
        for (int r = i + 1; r < 4; ++r)
            if (std::fabs(m[r][i]) > std::fabs(m[pivot][i]))
                pivot = r;
        std::swap(m[i], m[pivot]);
        // A near-zero pivot means the colour columns are linearly dependent, for example a flat
        // diffuse map or R = G = B everywhere. The function then reports 0 instead of dividing by
        // it.
        if (std::fabs(m[i][i]) < 1e-12)
            return 0.0f;
        for (int r = 0; r < 4; ++r) {
            if (r == i)
                continue;
            double f = m[r][i] / m[i][i];
            for (int k = i; k < 5; ++k)
                m[r][k] -= f * m[i][k];
        }
    }
    // After elimination each row keeps only its diagonal entry, so each coefficient is the
    // right-hand side divided by that entry.
    double coef[4];
    for (int i = 0; i < 4; ++i)
        coef[i] = m[i][4] / m[i][i];
    // A second pass computes the residual sum of squares of the fitted plane against the specular
    // luminance.
    double residual = 0;
    for (int y = 0; y < diffuse.height; ++y)
        for (int x = 0; x < diffuse.width; ++x) {
            const uint8_t* c = diffuse.at(x, y);
            double fit = coef[0] + coef[1] * c[0] / 255.0 + coef[2] * c[1] / 255.0 + coef[3] * c[2] / 255.0;
            double e = specular.luminance(x, y) / 255.0 - fit;
            residual += e * e;
        }
    // total is the sum of squared deviations from the mean, syy - sy²/n. R² = 1 - residual/total
    // is clamped at 0 against rounding, and its square root is R; for example, residual 0.36 of
    // total 1.0 gives 0.8. A flat specular map has total 0 and returns 0.
    double total = syy - sy * sy / n;
    return total > 0 ? static_cast<float>(std::sqrt(std::max(0.0, 1.0 - residual / total))) : 0.0f;
}

// The picture moved by (dx, dy), wrapping.
Picture shifted(const Picture& p, int dx, int dy)
{
    // Copying first gives out the right size and channel count; every pixel is then overwritten.
    // Pixel (x, y) lands at ((x+dx) mod w, (y+dy) mod h); for example, x = 200 with dx = 97 and w
    // = 256 goes to 41. dx and dy must be non-negative, because % keeps a negative sign.
    Picture out = p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            std::copy(p.at(x, y), p.at(x, y) + p.channels,
                      &out.pixels[((static_cast<size_t>((y + dy) % p.height)) * p.width + (x + dx) % p.width) * p.channels]);
    return out;
}

// Population standard deviation of luminance through E[v²] - E[v]², in 0..255 units.
float deviation(const Picture& p)
{
    double s = 0, ss = 0;
    const double n = static_cast<double>(p.width) * p.height;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            s += p.luminance(x, y);
            ss += p.luminance(x, y) * p.luminance(x, y);
        }
    return static_cast<float>(std::sqrt(ss / n - (s / n) * (s / n)));
}

TEST(TextureCatalogue, SpecularMapsFollowTheirMaterial)
{
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"sand.jpg", "sand_specular.jpg"}, {"metal_cube_side.jpg", "metal_cube_side_specular.jpg"},
        {"concrete.jpg", "concrete_specular.jpg"}, {"wall.jpg", "wall_specular.jpg"},
        {"wall2.jpg", "wall2_specular.jpg"}, {"bumpy_metal.jpg", "bumpy_metal_specular.jpg"},
        {"metal_wall.jpg", "metal_wall_specular.jpg"}, {"blue_ground.jpg", "blue_ground_specular.jpg"},
        {"wood_diffuse.jpg", "wood_specular.jpg"}, {"floor.jpg", "floor_specular.jpg"},
        {"reptile.jpg", "reptile_specular.jpg"}, {"mossy_rock.jpg", "mossy_rock_specular.jpg"},
        {"flagstones.jpg", "flagstones_specular.jpg"}, {"railing.jpg", "railing_specular.jpg"},
        {"stone_blocks.jpg", "stone_blocks_specular.jpg"}, {"rubiks.jpg", "rubiks_specular.jpg"},
        {"cobbles.jpg", "cobbles_specular.jpg"}, {"blue_rusted_metal.jpg", "blue_rusted_metal_specular.jpg"}};
    for (const auto& [diffuseName, specularName] : pairs) {
        SCOPED_TRACE(specularName);
        Picture diffuse = load("textures/" + diffuseName), specular = load("textures/" + specularName);
        // Equal sizes are required because colourCorrelation indexes both maps with the diffuse
        // map's coordinates.
        ASSERT_EQ(diffuse.width, specular.width);
        ASSERT_EQ(diffuse.height, specular.height);
        // Not flat: shiny and dull parts.
        EXPECT_GT(deviation(specular), 8.0f);
        // Matching: the same features (grooves, rust, dirt) shape both maps.
        float matched = colourCorrelation(diffuse, specular);
        // A value above 0.35 needs the diffuse colour to explain about 12% of the specular
        // variance, since 0.35² ≈ 0.12.
        EXPECT_GT(matched, 0.35f);
        // The measure sees the match: moved against each other, the maps fall apart.
        EXPECT_LT(colourCorrelation(diffuse, shifted(specular, 97, 61)), 0.5f * matched);
    }
}

// ---------------------------------------------------------------- flat colours and sprites

TEST(TextureCatalogue, FlatColoursAreUniform)
{
    // PNG is lossless, so the exact RGB bytes are required at every pixel.
    const std::vector<std::pair<std::string, std::array<int, 3>>> colours = {
        {"white.png", {255, 255, 255}}, {"black.png", {0, 0, 0}}, {"orange.png", {240, 107, 18}},
        {"blue.png", {51, 115, 255}}, {"green.png", {89, 204, 64}}};
    for (const auto& [name, rgb] : colours) {
        SCOPED_TRACE(name);
        Picture p = load("textures/" + name);
        // ASSERT_EQ inside the loops stops at the first wrong pixel instead of reporting
        // thousands.
        ASSERT_EQ(p.channels, 3);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(p.at(x, y)[c], rgb[c]) << x << "," << y;
    }
}

// The brightest value (colour or alpha) along the outer `ring` pixels of a
// rectangle, and the brightest value anywhere inside it.
std::pair<int, int> borderAndPeak(const Picture& p, int x0, int y0, int w, int h, int ring, bool alpha)
{
    // A pixel within `ring` pixels of any side counts toward border, otherwise toward peak, so the
    // two never share a pixel. With alpha set, byte 3 is read, so alpha needs 4-channel pictures;
    // otherwise the largest of R, G and B is used.
    int border = 0, peak = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint8_t* px = p.at(x, y);
            int v = alpha ? px[3] : std::max(std::max(px[0], px[1]), px[2]);
            // For x0 = 0, w = 64 and ring = 2, columns 0, 1, 62 and 63 are edge columns.
            bool edge = x < x0 + ring || y < y0 + ring || x >= x0 + w - ring || y >= y0 + h - ring;
            (edge ? border : peak) = std::max(edge ? border : peak, v);
        }
    return {border, peak};
}

TEST(TextureCatalogue, SpritesFadeOutBeforeTheirBorders)
{
    struct Sprite {
        std::string name;
        int cellsX, cellsY; // frames or sheet cells, each faded on its own
        bool alpha;         // fades to transparent (else to black)
    };
    // angel.png and orvo_logo.png appear twice, so both their alpha and their colour must fade
    // out; the clouds sheet is checked as a 4 × 4 grid.
    const std::vector<Sprite> sprites = {
        {"pointlight.png", 1, 1, false}, {"sparks.png", 1, 1, false}, {"mirel_stjerne.png", 1, 1, false},
        {"hand_light.png", 1, 1, false}, {"radial_electricity.jpg", 1, 1, false},
        {"korridor_flash.png", 1, 1, false}, {"flash_animated_single1.png", 8, 1, false},
        {"sg_lensflare_6.jpg", 1, 1, false}, {"clouds.jpg", 4, 4, false}, {"gradient.png", 1, 1, false},
        {"angel.png", 1, 1, true}, {"angel.png", 1, 1, false}, {"orvo_logo.png", 1, 1, true},
        {"orvo_logo.png", 1, 1, false}, {"egreets.png", 1, 8, true}};
    for (const Sprite& s : sprites) {
        Picture p = load("textures/" + s.name);
        // Integer division splits the sheet into equal cells; a 512-wide strip of 8 frames would
        // give 64-pixel cells, each needing dark borders of its own.
        int cw = p.width / s.cellsX, ch = p.height / s.cellsY;
        for (int cy = 0; cy < s.cellsY; ++cy)
            for (int cx = 0; cx < s.cellsX; ++cx) {
                SCOPED_TRACE(s.name + " cell " + std::to_string(cx) + "," + std::to_string(cy) +
                             (s.alpha ? " alpha" : " colour"));
                auto [border, peak] = borderAndPeak(p, cx * cw, cy * ch, cw, ch, 2, s.alpha);
                EXPECT_LE(border, 6);   // black or transparent, up to JPEG noise
                EXPECT_GE(peak, 150);   // and something to see inside
            }
    }
}

TEST(TextureCatalogue, GrassStrandsStandOnAClearBackground)
{
    Picture p = load("textures/grass_strands.png");
    ASSERT_EQ(p.channels, 4);
    // Clamped: the sides and the top are clear, blades rise from the bottom.
    auto [topBorder, topPeak] = borderAndPeak(p, 0, 0, p.width, p.height / 8, 2, true);
    EXPECT_EQ(topBorder, 0);
    EXPECT_EQ(topPeak, 0);
    for (int y = 0; y < p.height; ++y) {
        EXPECT_EQ(p.at(0, y)[3], 0);
        EXPECT_EQ(p.at(p.width - 1, y)[3], 0);
    }
    // Counts bottom-row pixels more than half opaque. Over a quarter of the width must be covered,
    // so the blades really reach the lower edge.
    int covered = 0;
    for (int x = 0; x < p.width; ++x)
        covered += p.at(x, p.height - 1)[3] > 128;
    EXPECT_GT(covered, p.width / 4);
}

TEST(TextureCatalogue, ScanlinesAreThinAndSubtle)
{
    Picture p = load("textures/scanlines.png");
    float mean = 0;
    int darkRows = 0;
    for (int y = 0; y < p.height; ++y) {
        // Column 0 gives the row's value, and every other pixel in the row must equal it exactly.
        float v = p.luminance(0, y);
        for (int x = 1; x < p.width; ++x)
            EXPECT_EQ(p.luminance(x, y), v) << "rows are uniform";
        // No row may fall below 80% white minus one level for rounding; 255 × 0.8 = 204, so the
        // floor is 203.
        EXPECT_GE(v, 0.8f * 255 - 1) << y;
        mean += v;
        // Rows below 250 count as dark lines, both for the tally and for the width rule below.
        darkRows += v < 250.0f;
        // No dark line is wider than one row.
        if (y > 0 && v < 250.0f) {
            EXPECT_GE(p.luminance(0, y - 1), 250.0f) << y;
        }
    }
    // The average row must stay above 88% white, which is 224.4.
    EXPECT_GT(mean / p.height, 0.88f * 255);
    // At least a quarter of the rows must be dark, for example 64 of 256.
    EXPECT_GE(darkRows, p.height / 4) << "lines at screen-row scale";
}

TEST(TextureCatalogue, ReptileNormalMapHoldsUnitNormalsFacingOut)
{
    Picture p = load("textures/reptile_dot3.jpg");
    ASSERT_EQ(p.channels, 3);
    double meanX = 0, meanY = 0, tilted = 0, lengthError = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.at(x, y);
            // Each byte maps 0..255 to -1..1 by c/127.5 - 1; for example, 128 becomes 0.0039 and
            // 255 becomes 1.
            float nx = c[0] / 127.5f - 1, ny = c[1] / 127.5f - 1, nz = c[2] / 127.5f - 1;
            // Unit length, up to JPEG's error on the steepest slopes.
            lengthError += std::fabs(std::sqrt(nx * nx + ny * ny + nz * nz) - 1.0f);
            // nz above 0.2 keeps every normal within about 78° of straight out of the surface.
            ASSERT_GT(nz, 0.2f) << x << "," << y;
            meanX += nx;
            meanY += ny;
            // nz below 0.95 marks a normal tilted more than about 18°.
            tilted += nz < 0.95f;
        }
    const double n = static_cast<double>(p.width) * p.height;
    EXPECT_LT(lengthError / n, 0.02);
    EXPECT_NEAR(meanX / n, 0.0, 0.05) << "a tile tilts as much left as right";
    EXPECT_NEAR(meanY / n, 0.0, 0.05);
    EXPECT_GT(tilted / n, 0.2) << "the scales have relief";
}

TEST(TextureCatalogue, GreetingsHoldOneNamePerRow)
{
    Picture p = load("textures/egreets.png");
    // The sheet is split into 8 equal bands, one per name from greetedGroups, in the same order.
    const int rows = 8, rowHeight = p.height / rows;
    ASSERT_EQ(contentgen::textures::greetedGroups().size(), static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        SCOPED_TRACE(contentgen::textures::greetedGroups()[r]);
        // The lettering is solid in the middle of its row and spans much of the width.
        int left = p.width, right = -1;
        // Only the middle half of each band is scanned, skipping a quarter at top and bottom, so
        // spill into the band edges does not count. Alpha above 200 counts as solid lettering.
        for (int y = r * rowHeight + rowHeight / 4; y < (r + 1) * rowHeight - rowHeight / 4; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.at(x, y)[3] > 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // left starts at width and right at -1, so a band with no solid pixel gives -1 - width and
        // fails.
        EXPECT_GT(right - left, p.width / 3);
    }
}

// ---------------------------------------------------------------- cube maps

// The major-axis rule by which OpenGL picks a cube face and its s, t for a
// direction (t = 0 is the first row of the face).
void glCubeLookup(float x, float y, float z, int& face, float& s, float& t)
{
    float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    float sc, tc, ma;
    // The largest absolute component picks the axis. Through the >= tests, ties go to X before Y
    // and to Y before Z.
    if (ax >= ay && ax >= az) {
        // Faces are numbered +X, -X, +Y, -Y, +Z, -Z as 0 to 5.
        face = x > 0 ? 0 : 1;
        sc = x > 0 ? -z : z;
        tc = -y;
        ma = ax;
    } else if (ay >= az) {
        face = y > 0 ? 2 : 3;
        sc = x;
        tc = y > 0 ? z : -z;
        ma = ay;
    } else {
        face = z > 0 ? 4 : 5;
        sc = z > 0 ? x : -x;
        tc = -y;
        ma = az;
    }
    // sc and tc lie in -ma..ma, so dividing by ma and mapping -1..1 to 0..1 gives face
    // coordinates. For example, (1, 0, 0) picks face 0 with sc = tc = 0, so s = t = 0.5.
    s = 0.5f * (sc / ma + 1.0f);
    t = 0.5f * (tc / ma + 1.0f);
}

TEST(CubeMaps, FaceDirectionsAreTheOnesOpenGLSamples)
{
    // A 5 × 5 grid on each face stays off the edges (0.05..0.95), so no sample falls on a tie
    // between two faces.
    for (int face = 0; face < 6; ++face)
        for (float s : {0.05f, 0.3f, 0.5f, 0.8f, 0.95f})
            for (float t : {0.05f, 0.25f, 0.5f, 0.7f, 0.95f}) {
                contentgen::textures::Direction d = contentgen::textures::cubeFaceDirection(face, s, t);
                int f2;
                float s2, t2;
                glCubeLookup(d.x, d.y, d.z, f2, s2, t2);
                EXPECT_EQ(f2, face) << s << "," << t;
                EXPECT_NEAR(s2, s, 1e-5f);
                EXPECT_NEAR(t2, t, 1e-5f);
            }
    // +Y is up: the top row of a side face looks up.
    EXPECT_GT(contentgen::textures::cubeFaceDirection(4, 0.5f, 0.0f).y, 0.9f);
}

// Compares decoded bytes with the source colours passed through toByte, over the three colour
// channels only. The result is the mean per channel per pixel, and worst returns the largest
// single byte difference. The loops follow the decoded size, so the source must be at least as
// large.
float meanAbsoluteError(const Picture& decoded, const contentgen::img::Image& source, int& worst)
{
    double sum = 0;
    worst = 0;
    for (int y = 0; y < decoded.height; ++y)
        for (int x = 0; x < decoded.width; ++x) {
            const contentgen::img::Color& c = source.at(x, y);
            const float want[3] = {c.r, c.g, c.b};
            for (int k = 0; k < 3; ++k) {
                int e = std::abs(decoded.at(x, y)[k] - contentgen::img::toByte(want[k]));
                sum += e;
                worst = std::max(worst, e);
            }
        }
    return static_cast<float>(sum / (3.0 * decoded.width * decoded.height));
}

TEST(CubeMaps, SixFacesWithFullMipChainsDecodeToTheirSource)
{
    struct Cube {
        std::string name;
        int size;
        // Builds the six face images at a given size, in the same face order as the file.
        std::vector<contentgen::img::Image> (*source)(int);
    };
    const std::vector<Cube> cubes = {{"cubelight_cube.dds", 128, contentgen::textures::cubeLightFaces},
                                     {"NightPath_256_cubemap.dds", 256, contentgen::textures::nightPathFaces}};
    for (const Cube& c : cubes) {
        SCOPED_TRACE(c.name);
        DdsFile d = readDds(kContent + "textures/" + c.name);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.fourCC, "DXT1");
        EXPECT_EQ(d.width, static_cast<uint32_t>(c.size));
        EXPECT_EQ(d.height, static_cast<uint32_t>(c.size));
        EXPECT_EQ(d.caps2, 0x200u | 0xFC00u) << "cube map with all six faces";
        // DXT1 stores each 4 × 4 block in 8 bytes, so one face's top level is (size/4)² × 8; 128
        // gives 32 × 32 × 8 = 8192.
        EXPECT_EQ(d.linearSize, static_cast<uint32_t>(c.size / 4 * c.size / 4 * 8));
        // Counts levels until 1 << (levels - 1) reaches size. For 128 that is 8 levels, from 128
        // down to 1; for 256 it is 9.
        uint32_t levels = 1;
        while ((1u << (levels - 1)) < static_cast<uint32_t>(c.size))
            ++levels;
        EXPECT_EQ(d.mipCount, levels) << "down to 1 x 1";
        ASSERT_EQ(d.faces.size(), 6u);

        // The source faces are regenerated at full size, and each face's mip chain is built from
        // them for the comparison.
        std::vector<contentgen::img::Image> source = c.source(c.size);
        for (int f = 0; f < 6; ++f) {
            SCOPED_TRACE("face " + std::to_string(f));
            ASSERT_EQ(d.faces[f].size(), levels);
            std::vector<contentgen::img::Image> chain = contentgen::img::mipChain(source[f]);
            // Level 0 within DXT1's error; at 16 x 16 the cage's bars are a
            // pixel wide and blocks hold more than four colours, yet a wrong
            // level or face would be far off.
            const std::pair<uint32_t, float> checks[] = {{0u, 3.0f}, {3u, 12.0f}};
            for (auto [level, limit] : checks) {
                int worst = 0;
                // Level 3 is 16 × 16 for the 128 cube and 32 × 32 for the 256 cube. Any byte off
                // by 100 or more fails, even when the mean is within its limit.
                float mae = meanAbsoluteError(d.faces[f][level], chain[level], worst);
                EXPECT_LT(mae, limit) << "level " << level;
                EXPECT_LT(worst, 100) << "level " << level;
            }
        }
    }
}

TEST(CubeMaps, NightPathHasSkyAboveAndGroundBelow)
{
    // The faces are generated directly at 64 × 64 rather than read from the file, so this checks
    // the generator's face layout.
    std::vector<contentgen::img::Image> faces = contentgen::textures::nightPathFaces(64);
    // Mean luminance over all pixels of one face.
    auto mean = [](const contentgen::img::Image& im) {
        float s = 0;
        for (const auto& c : im.pixels())
            s += c.luminance();
        return s / im.pixels().size();
    };
    // The town glow and the moon lie towards -Z, where the path leads.
    EXPECT_GT(mean(faces[5]), mean(faces[4]));
    // Starry sky overhead, dark ground underfoot.
    EXPECT_GT(mean(faces[2]), 0.0f);
    EXPECT_LT(mean(faces[3]), 0.15f);
}

// ---------------------------------------------------------------- determinism

TEST(TextureCatalogue, TwoRunsWriteIdenticalFiles)
{
    // A per-process directory under the system temp dir keeps concurrent runs apart. It is cleared
    // first so leftovers from an earlier run are never compared.
    fs::path root = fs::temp_directory_path() / ("orvo_textures_" + std::to_string(::getpid()));
    fs::remove_all(root);
    std::vector<fs::path> runs = {root / "a", root / "b"};
    for (const fs::path& out : runs) {
        // Runs the generator twice, restricted to textures, into separate directories. Its stdout
        // is discarded, and a non-zero exit status fails at once.
        std::string cmd = std::string(ORVO_BIN_DIR "/contentgen --only textures --out ") + out.string() + " > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    size_t compared = 0;
    // Walks the first run's tree and reads the file at the same relative path from the second run.
    for (const auto& entry : fs::recursive_directory_iterator(runs[0])) {
        if (!entry.is_regular_file())
            continue;
        fs::path rel = fs::relative(entry.path(), runs[0]);
        SCOPED_TRACE(rel.string());
        std::vector<uint8_t> a = readBytes(entry.path().string()), b = readBytes((runs[1] / rel).string());
        // An empty first file fails here rather than matching an empty second one.
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == b);
        ++compared;
    }
    // 66 catalogue textures plus loading.jpg and dialog.png give 68 files.
    EXPECT_EQ(compared, kCatalogue.size() + 2) << "the catalogue, loading.jpg and dialog.png";
    // The temp tree is removed only when no ASSERT above has stopped the test.
    fs::remove_all(root);
}

} // namespace
} // namespace orvo::test
