// The model sheet draws bins on llvmpipe: a known model must come out lit
// and textured in its cell.

#include "image/PngWriter.h"
#include "meshes/Mesh.h"
#include "sheet/ModelSheet.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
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

// A box of the given size standing on y = 0, six flat faces, one texture
// repeat per face.
contentgen::meshes::Mesh brick(glm::vec3 size)
{
    contentgen::meshes::Mesh mesh;
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::cross(glm::vec3(0, 1, 0), n);
        glm::vec3 v = glm::cross(n, u);
        uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
        for (glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
            contentgen::meshes::Vertex vertex;
            vertex.position = 0.5f * size * (n + c.x * u + c.y * v) + glm::vec3(0, 0.5f * size.y, 0);
            vertex.normal = n;
            vertex.tangent = glm::vec4(u, 1.0f);
            vertex.uv = 0.5f * (c + glm::vec2(1.0f));
            mesh.vertices.push_back(vertex);
        }
        mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    return mesh;
}

struct Coverage {
    int orange = 0, magenta = 0, black = 0, total = 0;
};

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
    model.addBin(brick(glm::vec3(2.0f, 1.0f, 1.0f)), "a brick", "orange.png");
    contentgen::sheet::ModelSheetOptions options;
    options.textureDirectory = textures();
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
        EXPECT_GT(c.orange, c.total / 8);
        EXPECT_LT(c.orange, c.total);
        EXPECT_EQ(c.black, 0);
        int darkest = 255, brightest = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint8_t* s = sheet->picture().pixel(cell.x + v * 64 + x, cell.y + y);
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
    model.addBin(brick(glm::vec3(1.0f)), "textured", "orange.png");
    model.addBin(contentgen::meshes::Mesh(), "nothing yet");
    model.addBin(brick(glm::vec3(1.0f)), "untextured", "absent.png");
    contentgen::sheet::BinRenderer renderer(textures(), 48);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    std::vector<Picture> views;
    std::string error;
    ASSERT_TRUE(renderer.render(model, views, &error)) << error;
    ASSERT_EQ(views.size(), 3u);

    EXPECT_GT(cover(views[0], 0, 0, 3 * 48, 48).orange, 3 * 48 * 48 / 10);
    EXPECT_TRUE(views[1].empty());
    EXPECT_GT(cover(views[2], 0, 0, 3 * 48, 48).magenta, 3 * 48 * 48 / 20);
    ASSERT_EQ(renderer.textureProblems().size(), 1u);
    EXPECT_NE(renderer.textureProblems()[0].find("absent.png"), std::string::npos);
}

} // namespace
