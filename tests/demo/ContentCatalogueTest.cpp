#include "app/ContentCatalogue.h"
#include "gpu/Mesh.h"
#include "gpu/Texture.h"
#include "loaders/ResourceRegistry.h"
#include "support/ContentFixtures.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <set>

using namespace corvane;
using namespace orvo;
using namespace orvo::test;

namespace {

using Bytes = std::vector<uint8_t>;

// Case-sensitive; the size check keeps s.size() - tail.size() from wrapping when s is shorter.
bool endsWith(const std::string& s, const char* suffix)
{
    const std::string tail(suffix);
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class ContentCatalogueTest : public GLTest {
protected:
    // Empties both registries before the base teardown, so no texture or mesh carries over into
    // the next test.
    void TearDown() override
    {
        ResourceRegistry::destroyInstance(Registry::Textures);
        ResourceRegistry::destroyInstance(Registry::Meshes);
        GLTest::TearDown();
    }

    // A small file of the right format for every name: 4×4 pictures, a
    // 256×1 gradient, 8×8 DXT1 cube maps with their four levels.
    void writeTextures(const std::vector<std::string>& names)
    {
        // Any name that is neither .png nor .jpg gets a DDS cube. Sizes: 256×1 RGB is 768 bytes,
        // 4×4 RGBA is 64, and the 4×4 three-channel JPEG is 48.
        for (const std::string& name : names) {
            if (endsWith(name, ".png")) {
                if (name == "gradient.png")
                    writeFile(dir.file(name),
                              encodePng(pngImage(256, 1, PNG_COLOR_TYPE_RGB, 8, Bytes(768, 99))));
                else
                    writeFile(dir.file(name), encodePng(pngImage(4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                                                                 Bytes(64, 200))));
            } else if (endsWith(name, ".jpg")) {
                writeFile(dir.file(name), encodeJpeg(4, 4, 3, Bytes(48, 120)));
            } else {
                DdsFixture cube;
                std::snprintf(cube.fourCC, sizeof cube.fourCC, "DXT1");
                cube.width = cube.height = 8;
                cube.mipCount = 4;
                // The DDS cube-map flag together with the bits for all six faces.
                cube.caps2 = 0x200 | 0xFC00;
                // Six faces, each the size dxtChainBytes gives for an 8×8 chain of four levels.
                cube.data.assign(6 * dxtChainBytes(8, 8, 4, 8), 0x33);
                writeFile(dir.file(name), makeDds(cube));
            }
        }
    }

    // Reads the value back from GL rather than from samplerParams(), so it shows what the texture
    // object actually holds.
    static GLint parameter(Texture& t, GLenum pname)
    {
        GLint v = 0;
        t.bind();
        glGetTexParameteriv(t.target(), pname, &v);
        t.unbind();
        return v;
    }

    // Gives each test its own directory; prefix() is the path passed to the loaders.
    TempDir dir{"catalogue"};
};

} // namespace

TEST(ContentCatalogue, NamesTheDemosTexturesAndModelsOnce)
{
    EXPECT_EQ(kTextureCatalogue.size(), 66u);
    EXPECT_EQ(kModelCatalogue.size(), 13u);
    // Putting the names into a set gives the same count only if no name repeats.
    EXPECT_EQ(std::set<std::string>(kTextureCatalogue.begin(), kTextureCatalogue.end()).size(),
              66u);
    EXPECT_EQ(kTextureCatalogue.front(), "white.png");
    EXPECT_EQ(kTextureCatalogue.back(), "NightPath_256_cubemap.dds");
    EXPECT_EQ(kModelCatalogue.front(), "metal_cube-1.rmsh");
    EXPECT_EQ(kModelCatalogue.back(), "cubestormer-1.rmsh");
}

TEST_F(ContentCatalogueTest, LoadsEveryTextureWithTheCatalogueSampling)
{
    writeTextures(kTextureCatalogue);
    std::string error;
    ASSERT_TRUE(loadTextureCatalogue(dir.prefix(), kTextureCatalogue, &error)) << error;
    ResourceRegistry& textures = ResourceRegistry::instance(Registry::Textures);
    EXPECT_EQ(textures.size(), 66u);
    for (const std::string& name : kTextureCatalogue) {
        SCOPED_TRACE(name);
        Ref<Texture> t = textures.findAs<Texture>(name);
        ASSERT_TRUE(t);
        const SamplerParams& p = t->samplerParams();
        if (endsWith(name, ".dds")) {
            // As the DDS loader made it: a cube, trilinear for its levels.
            EXPECT_EQ(t->kind(), TextureKind::TextureCube);
            EXPECT_EQ(p.minFilter, TextureFilter::LinearMipmapLinear);
            EXPECT_EQ(p.wrapS, TextureWrap::ClampToEdge);
            continue;
        }
        // grass_strands.png is the one picture that clamps instead of repeating.
        const TextureWrap wrap =
            name == "grass_strands.png" ? TextureWrap::Clamp : TextureWrap::Repeat;
        EXPECT_EQ(p.magFilter, TextureFilter::Linear);
        EXPECT_EQ(p.minFilter, TextureFilter::LinearMipmapLinear);
        EXPECT_EQ(p.wrapS, wrap);
        EXPECT_EQ(p.wrapT, wrap);
        EXPECT_EQ(p.wrapR, TextureWrap::Repeat);
        EXPECT_EQ(parameter(*t, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(parameter(*t, GL_TEXTURE_WRAP_T),
                  wrap == TextureWrap::Clamp ? GL_CLAMP : GL_REPEAT);
        // Mipmaps exist down to one texel, so the texture is complete.
        const int lastLevel = name == "gradient.png" ? 8 : 2;
        GLint width = 0;
        t->bind();
        glGetTexLevelParameteriv(t->target(), lastLevel, GL_TEXTURE_WIDTH, &width);
        t->unbind();
        EXPECT_EQ(width, 1);
    }
    // The 256×1 gradient is loaded as a one-dimensional texture.
    EXPECT_EQ(textures.findAs<Texture>("gradient.png")->kind(), TextureKind::Texture1D);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The textures the build generates, read back by the demo's own loaders.
TEST_F(ContentCatalogueTest, LoadsTheGeneratedTextures)
{
    std::string error;
    ASSERT_TRUE(loadTextureCatalogue(std::string(ORVO_BIN_DIR) + "/" + kTextureDirectory,
                                     kTextureCatalogue, &error))
        << error;
    ResourceRegistry& textures = ResourceRegistry::instance(Registry::Textures);
    EXPECT_EQ(textures.size(), kTextureCatalogue.size());
    for (const char* cube : {"cubelight_cube.dds", "NightPath_256_cubemap.dds"}) {
        Ref<TextureCube> t = textures.findAs<TextureCube>(cube);
        ASSERT_TRUE(t) << cube;
        EXPECT_EQ(t->samplerParams().minFilter, TextureFilter::LinearMipmapLinear) << cube;
    }
    EXPECT_EQ(textures.findAs<TextureCube>("NightPath_256_cubemap.dds")->width(), 256);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ContentCatalogueTest, StopsAtTheFirstTextureThatFails)
{
    writeTextures({"white.png", "black.png"});
    // Forty bytes of 7 carry no image header at all.
    writeFile(dir.file("broken.jpg"), Bytes(40, 7));
    // A picture cut to half, and one whose header bytes are inverted.
    Bytes png = encodePng(pngImage(16, 16, PNG_COLOR_TYPE_RGB, 8, Bytes(768, 99)));
    png.resize(png.size() / 2);
    writeFile(dir.file("half.png"), png);
    Bytes jpeg = encodeJpeg(16, 16, 3, Bytes(768, 120));
    // Flipping the first 16 bytes spoils the JPEG start marker and header.
    for (size_t i = 0; i < 16; ++i)
        jpeg[i] ^= 0xFF;
    writeFile(dir.file("inverted.jpg"), jpeg);
    struct Case {
        std::vector<std::string> names;
        const char* mentions;
    } cases[] = {
        {{"white.png", "broken.jpg", "black.png"}, "broken.jpg"},
        {{"white.png", "absent.png", "black.png"}, "absent.png"},
        {{"white.png", "notes.txt", "black.png"}, "notes.txt"},
        {{"white.png", "white.Png", "black.png"}, "white.Png"},
        {{"white.png", "half.png", "black.png"}, "half.png"},
        {{"white.png", "inverted.jpg", "black.png"}, "inverted.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mentions);
        std::string error;
        testing::internal::CaptureStderr();
        // Every case puts a bad name between white.png and black.png, so success before the
        // failure and a stop after it can both be checked.
        EXPECT_FALSE(loadTextureCatalogue(dir.prefix(), c.names, &error));
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        // The demo stops with exactly this line; nothing is printed after it.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        EXPECT_NE(printed.find(c.mentions), std::string::npos) << printed;
        ResourceRegistry& textures = ResourceRegistry::instance(Registry::Textures);
        EXPECT_TRUE(textures.find("white.png"));
        EXPECT_FALSE(textures.find("black.png")) << "the names after the failure are not tried";
        // Empties the registry so each case starts from nothing.
        ResourceRegistry::destroyInstance(Registry::Textures);
    }
}

TEST_F(ContentCatalogueTest, LoadsEveryModelAndStopsAtTheFirstThatFails)
{
    // Every model gets the same quad mesh, which must come out with two bins.
    for (const std::string& name : kModelCatalogue)
        writeFile(dir.file(name), makeRmsh(quadRmsh(0x0F, 2)));
    std::string error;
    ASSERT_TRUE(loadModelCatalogue(dir.prefix(), kModelCatalogue, &error)) << error;
    ResourceRegistry& meshes = ResourceRegistry::instance(Registry::Meshes);
    EXPECT_EQ(meshes.size(), 13u);
    for (const std::string& name : kModelCatalogue)
        EXPECT_EQ(meshes.findAs<Mesh>(name)->binCount(), 2) << name;
    ResourceRegistry::destroyInstance(Registry::Meshes);

    Bytes cut = makeRmsh(quadRmsh(0x0F, 2));
    // Cutting off the last byte makes the file short by one.
    cut.resize(cut.size() - 1);
    writeFile(dir.file("maskiner-1.rmsh"), cut);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadModelCatalogue(dir.prefix(), kModelCatalogue, &error));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("maskiner-1.rmsh"), std::string::npos) << error;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find("maskiner-1.rmsh"), std::string::npos) << printed;
    // The test relies on cubelight-1.rmsh coming before maskiner-1.rmsh in kModelCatalogue and
    // echair-1.rmsh coming after it.
    EXPECT_TRUE(ResourceRegistry::instance(Registry::Meshes).find("cubelight-1.rmsh"));
    EXPECT_FALSE(ResourceRegistry::instance(Registry::Meshes).find("echair-1.rmsh"));
}
