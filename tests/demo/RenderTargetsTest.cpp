// The shared render targets, framebuffers and the program catalogue, built
// on llvmpipe from the shader sources the build copies beside the tests.

#include "gpu/Framebuffer.h"
#include "gpu/Program.h"
#include "gpu/Texture.h"
#include "loaders/ResourceRegistry.h"
#include "renderer/RenderTargets.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace corvane;
using namespace orvo;

namespace {

// A GL test whose registries start empty and are destroyed afterwards.
class RendererResourceTest : public orvo::test::GLTest {
protected:
    void TearDown() override
    {
        for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
            ResourceRegistry::destroyInstance(r);
        GLTest::TearDown();
    }

    static Ref<Texture2D> texture(const char* name)
    {
        return ResourceRegistry::instance(Registry::Textures).findAs<Texture2D>(name);
    }
    static Ref<Framebuffer> framebuffer(const char* name)
    {
        return ResourceRegistry::instance(Registry::Framebuffers).findAs<Framebuffer>(name);
    }
    static Ref<Program> program(const std::string& name)
    {
        return ResourceRegistry::instance(Registry::Programs).findAs<Program>(name);
    }

    static GLint textureLevelParameter(const Texture2D& t, GLenum parameter)
    {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, t.name());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameter, &value);
        glBindTexture(GL_TEXTURE_2D, 0);
        return value;
    }
    static GLint textureParameter(const Texture2D& t, GLenum parameter)
    {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, t.name());
        glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
        glBindTexture(GL_TEXTURE_2D, 0);
        return value;
    }
};

TEST_F(RendererResourceTest, TargetsAndFramebuffersTakeTheirSizesFormatsAndSampling)
{
    // Odd sizes: the half-size targets round down.
    ASSERT_TRUE(createRenderTargets(1023, 767));
    ASSERT_TRUE(createFramebuffers(1023, 767));

    struct Expected {
        const char* name;
        int width, height;
        TextureFormat format;
        GLint mag, min;
    };
    const Expected targets[] = {
        {"diffuse_specular", 1023, 767, TextureFormat::RGBA, GL_NEAREST, GL_NEAREST},
        {"normal_depth", 1023, 767, TextureFormat::RGBA32F, GL_LINEAR, GL_LINEAR},
        {"normal_depth_half", 511, 383, TextureFormat::RGBA16F, GL_LINEAR, GL_LINEAR},
        {"depth", 1023, 767, TextureFormat::Depth24Stencil8, GL_NEAREST, GL_NEAREST},
        {"light_accumulation", 1023, 767, TextureFormat::RGBA, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
        {"ssao_buffer", 511, 383, TextureFormat::RGBA, GL_LINEAR, GL_LINEAR},
        {"vsm_buffer", 2048, 2048, TextureFormat::RGBA16F, GL_LINEAR, GL_LINEAR},
        {"lightstreaks", 511, 383, TextureFormat::RGBA, GL_LINEAR, GL_LINEAR},
    };
    for (const Expected& e : targets) {
        SCOPED_TRACE(e.name);
        Ref<Texture2D> t = texture(e.name);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), e.width);
        EXPECT_EQ(t->height(), e.height);
        EXPECT_EQ(textureLevelParameter(*t, GL_TEXTURE_WIDTH), e.width);
        EXPECT_EQ(t->format(), e.format);
        EXPECT_EQ(textureLevelParameter(*t, GL_TEXTURE_INTERNAL_FORMAT),
                  static_cast<GLint>(formatInfo(e.format).internalFormat));
        EXPECT_EQ(textureParameter(*t, GL_TEXTURE_MAG_FILTER), e.mag);
        EXPECT_EQ(textureParameter(*t, GL_TEXTURE_MIN_FILTER), e.min);
        EXPECT_EQ(textureParameter(*t, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(textureParameter(*t, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
        // Creating a depth texture switches compare on; the catalogue
        // switches it off again so that the composition reads depths.
        EXPECT_EQ(textureParameter(*t, GL_TEXTURE_COMPARE_MODE), GL_NONE);
        EXPECT_FALSE(t->samplerParams().compare);
    }
    // The accumulated light has its mipmap chain from the start.
    Ref<Texture2D> light = texture("light_accumulation");
    glBindTexture(GL_TEXTURE_2D, light->name());
    GLint smallest = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 9, GL_TEXTURE_WIDTH, &smallest);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(smallest, 1);

    Ref<RenderBuffer> shadowDepth = ResourceRegistry::instance(Registry::Textures).findAs<RenderBuffer>("vsm_depth");
    ASSERT_TRUE(shadowDepth);
    EXPECT_EQ(shadowDepth->width(), 2048);

    struct ExpectedFramebuffer {
        const char* name;
        int width, height;
        const char* colour0;
        const char* colour1;
        const char* depth;        // slot 4
        const char* depthStencil; // slot 6
    };
    const ExpectedFramebuffer framebuffers[] = {
        {"GBuffer", 1023, 767, "diffuse_specular", "normal_depth", nullptr, "depth"},
        {"LBuffer", 1023, 767, "light_accumulation", nullptr, nullptr, nullptr},
        {"SBuffer", 511, 383, "ssao_buffer", nullptr, nullptr, nullptr},
        {"DSBuffer", 511, 383, "normal_depth_half", nullptr, nullptr, nullptr},
        {"VSMBuffer", 2048, 2048, "vsm_buffer", nullptr, "vsm_depth", nullptr},
    };
    auto attached = [](const Framebuffer& fb, int slot, const char* name) {
        Ref<Texture> expected = name ? ResourceRegistry::instance(Registry::Textures).findAs<Texture>(name) : nullptr;
        return fb.attachment(slot).texture == expected;
    };
    for (const ExpectedFramebuffer& e : framebuffers) {
        SCOPED_TRACE(e.name);
        Ref<Framebuffer> fb = framebuffer(e.name);
        ASSERT_TRUE(fb);
        EXPECT_NE(fb->name(), 0u);
        EXPECT_EQ(fb->width(), e.width);
        EXPECT_EQ(fb->height(), e.height);
        EXPECT_TRUE(attached(*fb, 0, e.colour0));
        EXPECT_TRUE(attached(*fb, 1, e.colour1));
        EXPECT_TRUE(attached(*fb, 4, e.depth));
        EXPECT_TRUE(attached(*fb, 6, e.depthStencil));
        glBindFramebuffer(GL_FRAMEBUFFER, fb->name());
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

TEST_F(RendererResourceTest, FramebuffersNeedTheirTargets)
{
    // Without the render targets nothing can be attached: the step fails
    // and registers nothing.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(createFramebuffers(64, 48));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("GBuffer"), std::string::npos);
    EXPECT_EQ(ResourceRegistry::instance(Registry::Framebuffers).size(), 0u);
}

TEST_F(RendererResourceTest, EveryProgramOfTheCatalogueCompilesAndLinks)
{
    ASSERT_TRUE(loadPrograms());
    EXPECT_EQ(ResourceRegistry::instance(Registry::Programs).size(), 36u);
    for (const char* name : kVertexFragmentPrograms) {
        Ref<Program> p = program(name);
        ASSERT_TRUE(p) << name;
        EXPECT_NE(p->handle(), 0u) << name;
        EXPECT_FALSE(p->geometryShader()) << name;
    }
    for (const GeometryProgramSpec& spec : kGeometryPrograms) {
        Ref<Program> p = program(spec.name);
        ASSERT_TRUE(p) << spec.name;
        ASSERT_TRUE(p->geometryShader()) << spec.name;
        EXPECT_EQ(p->geometryShader()->geometryInput(), spec.input) << spec.name;
        EXPECT_EQ(p->geometryShader()->geometryOutput(), spec.output) << spec.name;
        EXPECT_EQ(p->geometryShader()->geometryMaxVertices(), spec.maxVertices) << spec.name;
        // The parameters come from the catalogue, not from the file.
        EXPECT_EQ(p->geometryShader()->source().find("layout("), std::string::npos) << spec.name;
    }
    // The spot and area light programs are not part of the catalogue.
    EXPECT_FALSE(program("deferred_spotlight"));
    EXPECT_FALSE(program("deferred_arealight"));
}

} // namespace
