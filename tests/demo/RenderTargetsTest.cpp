// The shared render targets, framebuffers and the program catalogue, built
// on llvmpipe from the shader sources the build copies beside the tests.

#include "gpu/Framebuffer.h"
#include "gpu/Program.h"
#include "gpu/Texture.h"
#include "loaders/ResourceRegistry.h"
#include "renderer/RenderTargets.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace corvane;
using namespace orvo;

namespace {

// A GL test whose registries start empty and are destroyed afterwards.
class RendererResourceTest : public orvo::test::GLTest {
protected:
    // Destroys all four registries after every test, so each test starts with none of the previous
    // test's targets, framebuffers or programs registered; the base class's teardown runs only
    // once the registries are gone.
    void TearDown() override
    {
        for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
            ResourceRegistry::destroyInstance(r);
        GLTest::TearDown();
    }

    // Registry lookups by name; the tests read an empty Ref as "not registered".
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

    // Binds the texture, reads a parameter of mip level 0 (size or internal format), then unbinds
    // to 0 so later GL calls see no texture bound; value stays 0 if the query fails, since GL
    // leaves the output untouched on error.
    static GLint textureLevelParameter(const Texture2D& t, GLenum parameter)
    {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, t.name());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameter, &value);
        glBindTexture(GL_TEXTURE_2D, 0);
        return value;
    }
    // Same pattern for the texture object's own parameters (filters, wrap modes, compare mode),
    // which belong to no single level.
    static GLint textureParameter(const Texture2D& t, GLenum parameter)
    {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, t.name());
        glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
        glBindTexture(GL_TEXTURE_2D, 0);
        return value;
    }
};

// Each target is checked twice: as the Texture2D wrapper records it and as GL itself reports it,
// so a wrapper that caches a size or format it never uploaded would fail.
TEST_F(RendererResourceTest, TargetsAndFramebuffersTakeTheirSizesFormatsAndSampling)
{
    // Odd sizes: the half-size targets round down.
    ASSERT_TRUE(createRenderTargets(1023, 767));
    // Must follow createRenderTargets: the framebuffers attach the registered targets by name, and
    // fail without them.
    ASSERT_TRUE(createFramebuffers(1023, 767));

    struct Expected {
        const char* name;
        int width, height;
        TextureFormat format;
        GLint mag, min;
    };
    // Half-size rows use integer halving: 1023 / 2 = 511 and 767 / 2 = 383; the shadow map is 2048
    // x 2048 whatever the window size.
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
        // The internal format GL reports must equal the one formatInfo maps the wrapper's
        // TextureFormat to.
        EXPECT_EQ(textureLevelParameter(*t, GL_TEXTURE_INTERNAL_FORMAT),
                  static_cast<GLint>(formatInfo(e.format).internalFormat));
        EXPECT_EQ(textureParameter(*t, GL_TEXTURE_MAG_FILTER), e.mag);
        EXPECT_EQ(textureParameter(*t, GL_TEXTURE_MIN_FILTER), e.min);
        EXPECT_EQ(textureParameter(*t, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(textureParameter(*t, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
        // Creating a depth texture switches compare on; the catalogue
        // switches it off again so that the composition reads depths.
        EXPECT_EQ(textureParameter(*t, GL_TEXTURE_COMPARE_MODE), GL_NONE);
        // The wrapper's recorded sampler state must agree with GL's compare mode checked above.
        EXPECT_FALSE(t->samplerParams().compare);
    }
    // The accumulated light has its mipmap chain from the start.
    Ref<Texture2D> light = texture("light_accumulation");
    glBindTexture(GL_TEXTURE_2D, light->name());
    GLint smallest = 0;
    // Level 9 of a 1023 x 767 texture is 1023 >> 9 = 1 texel wide, so a width of 1 there shows the
    // chain was allocated down that far.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 9, GL_TEXTURE_WIDTH, &smallest);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(smallest, 1);

    // The shadow pass depth is a render buffer kept in the texture registry, not a sampled
    // texture.
    Ref<RenderBuffer> shadowDepth = ResourceRegistry::instance(Registry::Textures).findAs<RenderBuffer>("vsm_depth");
    ASSERT_TRUE(shadowDepth);
    EXPECT_EQ(shadowDepth->width(), 2048);

    // A null name means that slot must be empty.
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
        {"LBuffer", 1023, 767, "light_accumulation", nullptr, nullptr, "depth"}, // depth read by the light pass
        {"SBuffer", 511, 383, "ssao_buffer", nullptr, nullptr, nullptr},
        {"DSBuffer", 511, 383, "normal_depth_half", nullptr, nullptr, nullptr},
        {"VSMBuffer", 2048, 2048, "vsm_buffer", nullptr, "vsm_depth", nullptr},
    };
    // Compares the slot's texture with the registered one of that name; for a null name the
    // expected Ref is null, so only an empty slot passes.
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
        // Binds the framebuffer to ask GL whether its attachments form a complete framebuffer,
        // then restores the default framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, fb->name());
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

// Relies on TearDown having emptied the registries, so no render targets exist here.
TEST_F(RendererResourceTest, FramebuffersNeedTheirTargets)
{
    // Without the render targets nothing can be attached: the step fails
    // and registers nothing.
    testing::internal::CaptureStderr();
    // stderr is captured to check that the failure message names "GBuffer".
    EXPECT_FALSE(createFramebuffers(64, 48));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("GBuffer"), std::string::npos);
    // Failing must leave no partly built framebuffers registered.
    EXPECT_EQ(ResourceRegistry::instance(Registry::Framebuffers).size(), 0u);
}

TEST_F(RendererResourceTest, EveryProgramOfTheCatalogueCompilesAndLinks)
{
    // Programs are loaded from content/shaders relative to the working directory.
    ASSERT_TRUE(loadPrograms());
    EXPECT_EQ(ResourceRegistry::instance(Registry::Programs).size(), 36u);
    for (const char* name : kVertexFragmentPrograms) {
        Ref<Program> p = program(name);
        ASSERT_TRUE(p) << name;
        EXPECT_NE(p->handle(), 0u) << name;
        // Vertex-fragment programs carry no geometry stage.
        EXPECT_FALSE(p->geometryShader()) << name;
    }
    // Each geometry program's primitive input, output and vertex limit must match its catalogue
    // entry.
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
    // Looked up by name only to show they are absent from the registry.
    EXPECT_FALSE(program("deferred_arealight"));
}

// Shows the catalogue loads in order and stops at the first failure, leaving what was loaded
// before it registered.
TEST_F(RendererResourceTest, TheCatalogueStopsAtTheFirstProgramThatDoesNotLink)
{
    // A copy of the shader sources in which "downsample" does not compile.
    namespace fs = std::filesystem;
    // A per-process temporary directory, so concurrent test runs do not overwrite each other's
    // copy.
    const fs::path dir = fs::temp_directory_path() / ("orvo_catalogue_" + std::to_string(getpid()));
    fs::create_directories(dir / "content");
    // Copies from the current directory, where the build places the shader sources beside the
    // tests.
    fs::copy(fs::current_path() / "content" / "shaders", dir / "content" / "shaders", fs::copy_options::recursive);
    // The temporary stream truncates the file, writes the broken shader and closes at the end of
    // the statement, before loadPrograms reads it.
    std::ofstream(dir / "content" / "shaders" / "downsample.fs") << "#version 150 compatibility\nvoid main() { oops }\n";
    const fs::path previous = fs::current_path();
    // loadPrograms reads relative paths, so switching the working directory makes it load the
    // broken copy.
    fs::current_path(dir);
    testing::internal::CaptureStderr();
    const bool loaded = loadPrograms();
    const std::string error = testing::internal::GetCapturedStderr();
    // The directory is restored and the copy removed before any check, so later tests run from the
    // original directory whatever these checks report.
    fs::current_path(previous);
    fs::remove_all(dir);

    EXPECT_FALSE(loaded);
    // One line, naming the file and the compiler's complaint.
    EXPECT_NE(error.find("content/shaders/downsample.fs does not compile: "), std::string::npos) << error;
    EXPECT_NE(error.find("error"), std::string::npos) << error;
    // Exactly one newline: the failure is reported on a single line.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    // Order decides what survives: deferred_geometry and deferred_ssao load before downsample,
    // vsm_shadow_first after it.
    EXPECT_TRUE(program("deferred_geometry")) << "programs before it stay registered";
    EXPECT_TRUE(program("deferred_ssao"));
    EXPECT_FALSE(program("downsample"));
    EXPECT_FALSE(program("vsm_shadow_first")) << "programs after it are not loaded";
    // None of the geometry programs are registered, so all of them come after the failing program.
    for (const GeometryProgramSpec& spec : kGeometryPrograms)
        EXPECT_FALSE(program(spec.name)) << spec.name;
}

} // namespace

namespace {

// What the engine, the pipeline and the scenes hand each program, by name:
// every one must be an active sampler, uniform or attribute of the linked
// program, or the value would be dropped (a GLSL compiler removes what a
// shader does not use).
struct ProgramContract {
    // Registry name of the program under test.
    const char* program;
    // Sampler names that must be active in the linked program.
    std::vector<const char*> samplers;
    // Uniform names that must be active in the linked program.
    std::vector<const char*> uniforms;
    // Vertex attributes by semantic that the program must read.
    std::vector<VertexSemantic> attributes;
};

// One-letter aliases keep the attribute lists of the table short.
const VertexSemantic P = VertexSemantic::Position, N = VertexSemantic::Normal, C = VertexSemantic::Color,
                     T = VertexSemantic::TexCoord;

// An empty list means nothing of that kind is handed to the program; only listed names are
// checked, so a program may have more.
const ProgramContract kContracts[] = {
    // The G-buffer programs of the scenes.
    {"deferred_geometry", {"diffuse", "specular"}, {}, {P, N, T}},
    {"deferred_geometry_alpha", {"diffuse", "specular"}, {"Alpha"}, {P, N, T}},
    {"deferred_geometry_alpha_expl", {"diffuse", "specular"}, {"Alpha", "Explode", "Twist"}, {P, N, T}},
    {"deferred_geometry_cubemap", {"cubemap"}, {}, {P, N}},
    {"deferred_geometry_dot3", {"diffuse", "specular", "bumpmap"}, {}, {P, N, T}},
    {"deferred_geometry_dual", {"diffuse", "specular"}, {"Length"}, {P, N, T}},
    {"deferred_geometry_pipes", {"diffuse", "specular"}, {"Bulge"}, {P, N, T}},
    {"deferred_geometry_grass", {"diffuse", "specular"}, {"Time"}, {P, N, T}},
    {"deferred_geometry_triangle_spline", {"diffuse", "specular"}, {"Spline", "Time"}, {P, N, T}},
    {"deferred_geometry_head_spline", {"diffuse", "specular"}, {"Spline", "Time", "Spread", "Wiggle", "Follow"}, {P, N, T}},
    {"particle_extrude", {"diffuse", "specular"}, {}, {P, N}},
    {"particle_cubes", {"diffuse", "specular"}, {}, {P, N}},
    // Light shapes and sprites of the scenes' hooks.
    {"deferred_meshlight",
     {"normal_depth", "diffuse_specular", "lightcolor"},
     {"viewport", "NormalOffset", "Smoothness", "AlphaTest", "Params"},
     {P, N, T}},
    {"deferred_animated_particle",
     {"normal_depth", "particle"},
     {"viewport", "XAxis", "YAxis", "AnimationParams", "Smoothness"},
     {P, N}},
    {"texture_blit", {"texture"}, {}, {}},
    // The pipeline's own passes.
    {"deferred_dirlight", {"diffuse_specular", "normal_depth"}, {"viewport"}, {P, C}},
    {"deferred_pointlight", {"diffuse_specular", "normal_depth"}, {"viewport", "NearPlane"}, {P, N, C}},
    {"deferred_cubelight", {"diffuse_specular", "normal_depth", "cubemap"}, {"viewport", "NearPlane"}, {P, N, C}},
    // The ambient light reads its own texel and needs no position: the
    // pipeline's "viewport" is set only where a program has it.
    {"deferred_ambientlight", {"diffuse_specular", "normal_depth"}, {}, {P, C}},
    {"deferred_particle",
     {"particle", "noise", "normal_depth"},
     {"viewport", "CameraRange", "XAxis", "YAxis", "NearPlane"},
     {P, N, C}},
    {"downsample", {"normal_depth"}, {"HalfTexel"}, {}},
    {"deferred_ssao", {"normal_depth", "light_accumulation"}, {"gi_radius", "ao_radius"}, {}},
    {"deferred_blit", {"diffuse_specular", "normal_depth", "light_accumulation", "ssao_buffer", "lightstreaks"}, {}, {}},
    {"deferred_blit_dof",
     {"light_accumulation", "ssao_buffer", "depth", "lightstreaks"},
     {"CameraRange", "DOFParams"},
     {}},
    {"vsm_shadow_first", {}, {"DepthRange"}, {P}},
    {"vsm_shadow_second", {}, {"DepthRange"}, {P}},
    {"vsm_apply_one", {"vsm", "normal_depth"}, {"InvViewport", "DepthRange"}, {}},
    {"vsm_apply_two", {"vsm", "normal_depth"}, {"InvViewport", "DepthRange"}, {}},
    {"lightstreaks", {"light_accumulation"}, {"TexelSize", "Direction", "Weights", "B"}, {}},
    {"blur", {"tex"}, {"TexelSize"}, {}},
};

// Each contract entry is checked against the linked program, so a name a shader drops as unused
// fails here.
TEST_F(RendererResourceTest, EveryProgramTakesWhatItsUsersHandIt)
{
    // The full catalogue must load before any contract can be checked.
    ASSERT_TRUE(loadPrograms());
    for (const ProgramContract& c : kContracts) {
        SCOPED_TRACE(c.program);
        Ref<Program> p = program(c.program);
        ASSERT_TRUE(p);
        for (const char* s : c.samplers)
            EXPECT_TRUE(p->hasSampler(s)) << "sampler " << s;
        for (const char* u : c.uniforms)
            EXPECT_TRUE(p->findUniform(u)) << "uniform " << u;
        for (VertexSemantic a : c.attributes)
            EXPECT_TRUE(p->hasAttribute(a)) << "attribute " << semanticName(a);
        // Geometry arrives in attribute 0, which a compatibility context
        // needs enabled to draw at all.
        if (p->hasAttribute(VertexSemantic::Position)) {
            // Position must be bound to location 0 in every program that reads it.
            EXPECT_EQ(p->attribute(VertexSemantic::Position)->location, 0);
        }
    }
    // The grass is drawn with a sampler set built for "deferred_geometry".
    for (const char* s : {"diffuse", "specular"})
        EXPECT_EQ(program("deferred_geometry_grass")->sampler(s)->unit, program("deferred_geometry")->sampler(s)->unit)
            << s;
    // The head's path is uploaded as an array of 22 points.
    const ShaderVariable* spline = program("deferred_geometry_head_spline")->findUniform("Spline");
    // The uniform must exist before its array size is queried from GL.
    ASSERT_TRUE(spline);
    GLint size = 0;
    GLenum type = 0;
    // Names longer than 31 characters would be truncated, which does not matter for a prefix test
    // on "Spline".
    char name[32];
    const GLuint handle = program("deferred_geometry_head_spline")->handle();
    GLint count = 0;
    glGetProgramiv(handle, GL_ACTIVE_UNIFORMS, &count);
    // Walks GL's active uniforms until one starts with "Spline"; rfind from position 0 is a prefix
    // test, since GL may report an array as "Spline[0]".
    for (GLint i = 0; i < count; ++i) {
        glGetActiveUniform(handle, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        if (std::string(name).rfind("Spline", 0) == 0)
            break;
    }
    // size is the array's element count: 22 points, each a vec4.
    EXPECT_EQ(size, 22);
    EXPECT_EQ(type, static_cast<GLenum>(GL_FLOAT_VEC4));
}

} // namespace
