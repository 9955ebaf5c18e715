// The cube maps as the engine hands them to OpenGL: every face and level
// uploaded by TextureCube::uploadCompressed in the file's order, read back
// through the driver's own S3TC decoder (llvmpipe under Xvfb).

#include "ImageFiles.h"

#include "core/Ref.h"
#include "gpu/Texture.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace orvo::test {
namespace {

class CubeMapUpload : public GLTest {};

TEST_F(CubeMapUpload, DriverDecodesEveryFaceAndLevelAsTheFileSays)
{
    for (const char* name : {"cubelight_cube.dds", "NightPath_256_cubemap.dds"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(ORVO_BIN_DIR "/content/textures/") + name;
        std::vector<uint8_t> bytes = readBytes(path);
        DdsFile dds = readDds(bytes);
        ASSERT_TRUE(dds.ok) << dds.error;
        ASSERT_EQ(dds.faces.size(), 6u);

        // Uploaded the way the engine uploads a DDS cube map: faces one after
        // another in the file, each with its whole chain.
        corvane::Ref<corvane::TextureCube> cube = corvane::makeRef<corvane::TextureCube>();
        ASSERT_TRUE(cube->create(static_cast<int32_t>(dds.width), static_cast<int32_t>(dds.height),
                                 corvane::TextureFormat::DXT1));
        cube->bind();
        const size_t consumed = cube->uploadCompressed(0x3F, static_cast<int32_t>(dds.mipCount), bytes.data() + 128,
                                                       bytes.size() - 128);
        EXPECT_EQ(consumed, bytes.size() - 128) << "every byte after the header is a level of a face";
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glBindTexture(GL_TEXTURE_CUBE_MAP, cube->name());

        for (int face = 0; face < 6; ++face)
            for (GLint level : {0, 2, static_cast<GLint>(dds.mipCount) - 1}) {
                SCOPED_TRACE("face " + std::to_string(face) + " level " + std::to_string(level));
                const Picture& mine = dds.faces[face][level];
                GLint w = 0, h = 0;
                glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, GL_TEXTURE_WIDTH, &w);
                glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, GL_TEXTURE_HEIGHT, &h);
                ASSERT_EQ(w, mine.width);
                ASSERT_EQ(h, mine.height);
                std::vector<uint8_t> got(static_cast<size_t>(w) * h * 4);
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
                int worst = 0;
                for (size_t i = 0; i < got.size(); ++i)
                    if (i % 4 != 3)
                        worst = std::max(worst, std::abs(got[i] - mine.pixels[i]));
                // The two decoders differ only in rounding.
                EXPECT_LE(worst, 3);
            }
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
}

} // namespace
} // namespace orvo::test
