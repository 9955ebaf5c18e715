// The model sheet draws bins on llvmpipe: a known model must come out lit
// and textured in its cell.

#include "image/PngWriter.h"
#include "meshes/Mesh.h"
#include "sheet/ModelSheet.h"
#include "support/GLTestContext.h"
#include "support/PngRead.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using contentgen::sheet::Picture;
using contentgen::sheet::TileSheet;

class ModelSheetTest : public orvo::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        dir = fs::temp_directory_path() / ("orvo_model_sheet_" + std::to_string(getpid()));
        fs::create_directories(dir);
        // A plain orange texture.
        std::vector<uint8_t> orange(16 * 16 * 3);
        for (size_t i = 0; i < orange.size(); i += 3)
            orange[i] = 240, orange[i + 1] = 120, orange[i + 2] = 20;
        ASSERT_TRUE(corvane::writePng((dir / "orange.png").string(), 16, 16, 3, orange.data()));
    }
    void TearDown() override
    {
        fs::remove_all(dir);
        GLTest::TearDown();
    }
    std::string textures() const { return dir.string() + "/"; }

    fs::path dir;
};

// Pixel counts for one rectangle. A pixel may fall into none of the three classes, so the counts
// need not add up to total.
struct Coverage {
    int orange = 0, magenta = 0, black = 0, total = 0;
};

// Orange needs a strong red above green, which is in turn above blue. Shaded orange such as 120,
// 60, 10 still qualifies, but 80, 40, 10 fails the red floor of 90. Magenta needs red and blue
// over 90 with green under 40; black needs all three channels under 8.
Coverage cover(const Picture& p, int x0, int y0, int w, int h)
{
    Coverage c;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint8_t* s = p.pixel(x, y);
            c.orange += s[0] > 90 && s[0] > s[1] + 30 && s[1] > s[2] + 20;
            c.magenta += s[0] > 90 && s[2] > 90 && s[1] < 40;
            c.black += s[0] < 8 && s[1] < 8 && s[2] < 8;
            ++c.total;
        }
    return c;
}

TEST_F(ModelSheetTest, DrawsAKnownBinLitAndTexturedInItsCell)
{
    contentgen::meshes::Model model;
    model.addBin(contentgen::meshes::box(glm::vec3(2.0f, 1.0f, 1.0f)), "a brick", "orange.png");
    contentgen::sheet::ModelSheetOptions options;
    options.textureDirectory = textures();
    // Each of the three views is 64 pixels square, so the cell is 192 × 64.
    options.viewSize = 64;
    std::string error;
    std::unique_ptr<TileSheet> sheet = contentgen::sheet::renderModelSheet({{"brick.rmsh", model}}, options, &error);
    ASSERT_TRUE(sheet) << error;
    ASSERT_EQ(sheet->count(), 1);

    const TileSheet::Rect cell = sheet->cell(0);
    EXPECT_EQ(cell.width, 3 * 64);
    EXPECT_EQ(cell.height, 64);
    // Each of the three views shows the brick: orange, lit (so not one flat
    // shade), on the background rather than black.
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE("view " + std::to_string(v));
        Coverage c = cover(sheet->picture(), cell.x + v * 64, cell.y, 64, 64);
        // At least an eighth of the view is orange, but not all of it, so the brick is there and
        // some background shows around it.
        EXPECT_GT(c.orange, c.total / 8);
        EXPECT_LT(c.orange, c.total);
        EXPECT_EQ(c.black, 0);
        int darkest = 255, brightest = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint8_t* s = sheet->picture().pixel(cell.x + v * 64 + x, cell.y + y);
                // The looser test ignores blue, so that only the spread of red across faces of
                // differing shade is measured.
                if (s[0] > 90 && s[0] > s[1] + 30) {
                    darkest = std::min<int>(darkest, s[0]);
                    brightest = std::max<int>(brightest, s[0]);
                }
            }
        EXPECT_GT(brightest - darkest, 30) << "the faces should be lit differently";
    }
}

TEST_F(ModelSheetTest, MissingTexturesAndEmptyBinsAreShownNotHidden)
{
    contentgen::meshes::Model model;
    model.addBin(contentgen::meshes::box(glm::vec3(1.0f)), "textured", "orange.png");
    // The empty bin should give an empty view. The third bin names a texture that does not exist,
    // so it should be drawn magenta and reported.
    model.addBin(contentgen::meshes::Mesh(), "nothing yet");
    model.addBin(contentgen::meshes::box(glm::vec3(1.0f)), "untextured", "absent.png");
    contentgen::sheet::BinRenderer renderer(textures(), 48);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    std::vector<Picture> views;
    std::string error;
    ASSERT_TRUE(renderer.render(model, views, &error)) << error;
    ASSERT_EQ(views.size(), 3u);

    // The floor is 691 of the 6912 pixels across the three views; the magenta floor below is 345.
    EXPECT_GT(cover(views[0], 0, 0, 3 * 48, 48).orange, 3 * 48 * 48 / 10);
    EXPECT_TRUE(views[1].empty());
    EXPECT_GT(cover(views[2], 0, 0, 3 * 48, 48).magenta, 3 * 48 * 48 / 20);
    // Exactly one problem is expected, because orange.png resolves and only absent.png fails.
    ASSERT_EQ(renderer.textureProblems().size(), 1u);
    EXPECT_NE(renderer.textureProblems()[0].find("absent.png"), std::string::npos);
}

using orvo::test::CommandResult;
using orvo::test::runCommand;

// contentgen's option as a scene developer uses it: one model of the
// catalogue, by its short name, with the built content's textures.
TEST(ModelSheetOption, DrawsOneModelOfTheCatalogue)
{
    const std::string contentgen = std::string(ORVO_BIN_DIR) + "/contentgen";
    const fs::path out = fs::temp_directory_path() / ("orvo_model_sheet_option_" + std::to_string(getpid()) + ".png");
    CommandResult run = runCommand("'" + contentgen + "' --model-sheet '" + out.string() + "' --model head");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    orvo::test::Image sheet;
    ASSERT_TRUE(orvo::test::readPng(out.string(), sheet));
    fs::remove(out);
    // The head is one bin: a one-cell sheet, three views wide.
    TileSheet layout(1, 3 * 160, 160, "t");
    EXPECT_EQ(sheet.width, layout.picture().width);
    EXPECT_EQ(sheet.height, layout.picture().height);
    const TileSheet::Rect cell = layout.cell(0);
    int differing = 0;
    // The cell's corner pixel stands for the background. More than a tenth of the cell differing
    // from it by over 20 levels of green means something was drawn.
    const uint8_t* corner = sheet.pixel(cell.x, cell.y);
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            differing += std::abs(sheet.pixel(cell.x + x, cell.y + y)[1] - corner[1]) > 20;
    EXPECT_GT(differing, cell.width * cell.height / 10) << "the views hold no model";
}

TEST(ModelSheetOption, ExplainsWhatItCannotDo)
{
    const std::string contentgen = std::string(ORVO_BIN_DIR) + "/contentgen";
    const std::string out = (fs::temp_directory_path() / "orvo_never_written.png").string();
    struct Case {
        std::string args;
        int code;
        const char* says;
    };
    // An unknown model exits 2 and lists catalogue names; a content directory that does not exist
    // exits 1; --model without --model-sheet exits 2.
    const Case cases[] = {
        {"--model-sheet " + out + " --model teapot", 2, "echair-1.rmsh"},
        {"--model-sheet " + out + " --content /nonexistent", 1, "--content DIR"},
        {"--model head", 2, "belong to --model-sheet"},
    };
    for (const Case& c : cases) {
        CommandResult run = runCommand("'" + contentgen + "' " + c.args);
        EXPECT_EQ(run.exitCode, c.code) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args << "\n" << run.output;
    }
    // None of the failing runs may leave the sheet file behind.
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
