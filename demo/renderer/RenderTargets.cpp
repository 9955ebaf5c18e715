/*
 * Builds the renderer's shared GPU objects and files them in name registries: render target
 * textures, framebuffers assembled from those targets by name, and the shader programs listed in
 * the two catalogue tables. createFramebuffers looks each target up in the texture registry, so
 * createRenderTargets must come first; createRendererResources chains the three so the first
 * failure stops the rest. loadStage reads one shader stage, optionally with a macro placed after
 * its version line, and referenceProgram uses that to build and cache a variant of a catalogue
 * program on request.
 */
#include "renderer/RenderTargets.h"

#include "gpu/Framebuffer.h"
#include "gpu/Mipmaps.h"
#include "gpu/Program.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "loaders/ResourceRegistry.h"
#include "loaders/ShaderLoader.h"

#include <cstdio>
#include <string>

namespace orvo {

using namespace corvane;

// Each name has a ".vs" and a ".fs" file under kShaderDirectory; loadPrograms builds them in this
// order and registers each program under that name.
const char* const kVertexFragmentPrograms[kVertexFragmentProgramCount] = {
    "cubes",
    "text",
    "deferred_geometry",
    "deferred_geometry_alpha",
    "deferred_geometry_cubemap",
    "deferred_geometry_dot3",
    "deferred_geometry_dual",
    "deferred_geometry_pipes",
    "deferred_geometry_grass",
    "deferred_meshlight",
    "deferred_blit",
    "deferred_blit_dof",
    "deferred_ssao",
    "downsample",
    "vsm_shadow_first",
    "vsm_shadow_second",
    "vsm_apply_one",
    "vsm_apply_two",
    "lightstreaks",
    "blur",
    "texture_blit",
};

// Each entry also has a ".gs" file, and its two primitive types and vertex count are set on the
// geometry shader before linking. referenceProgram matches names against this table to decide
// whether a variant gets a geometry stage.
const GeometryProgramSpec kGeometryPrograms[kGeometryProgramCount] = {
    {"sparks", PrimitiveType::Points, PrimitiveType::TriangleStrip, 4},
    {"deferred_particle", PrimitiveType::Points, PrimitiveType::TriangleStrip, 4},
    {"deferred_dirlight", PrimitiveType::Points, PrimitiveType::TriangleStrip, 4},
    {"deferred_pointlight", PrimitiveType::Points, PrimitiveType::TriangleStrip, 4},
    {"deferred_cubelight", PrimitiveType::Points, PrimitiveType::TriangleStrip, 4},
    {"deferred_animated_particle", PrimitiveType::Points, PrimitiveType::TriangleStrip, 4},
    {"deferred_animated_cylinder", PrimitiveType::Points, PrimitiveType::TriangleStrip, 4},
    {"deferred_geometry_alpha_expl", PrimitiveType::Triangles, PrimitiveType::TriangleStrip, 3},
    {"particle_cubes", PrimitiveType::Points, PrimitiveType::TriangleStrip, 24},
    {"particle_extrude", PrimitiveType::Points, PrimitiveType::TriangleStrip, 24},
    {"deferred_geometry_extrude", PrimitiveType::Triangles, PrimitiveType::TriangleStrip, 45},
    {"deferred_ambientlight", PrimitiveType::Points, PrimitiveType::TriangleStrip, 4},
    {"deferred_geometry_cubify", PrimitiveType::Triangles, PrimitiveType::TriangleStrip, 720},
    {"deferred_geometry_triangle_spline", PrimitiveType::Triangles, PrimitiveType::TriangleStrip, 3},
    {"deferred_geometry_head_spline", PrimitiveType::Triangles, PrimitiveType::TriangleStrip, 3},
};

namespace {

// One render target: registry name, storage format, size, and the magnification and minification
// filters set after creation.
struct TargetSpec {
    const char* name;
    TextureFormat format;
    int32_t width, height;
    TextureFilter mag, min;
};

Ref<Texture> findTexture(const char* name)
{
    // A name not registered gives a null reference, which createFramebuffers reports.
    return ResourceRegistry::instance(Registry::Textures).findAs<Texture>(name);
}

// The shader of one stage, when its file loads and is of the stage asked for.
// A macro to define goes in right after the "#version" line.
Ref<Shader> loadStage(ShaderLoader& loader, const std::string& name, const char* extension, ShaderKind kind,
                      const char* define = nullptr)
{
    // For "blur" and ".fs" this is "content/shaders/blur.fs".
    const std::string path = kShaderDirectory + name + extension;
    Ref<Shader> shader;
    if (!define) {
        shader = loader.loadFromFile(path, kind);
    } else {
        // With a macro the file is read as text and compiled from that, with the path passed
        // along. The define goes in only when the text starts with "#version" and has a line
        // break, so "#version 330\nvoid main" becomes "#version 330\n#define REFERENCE_PATH\nvoid
        // main"; other text is compiled unchanged.
        std::string text = readTextFile(path);
        const size_t lineEnd = text.find('\n');
        if (text.compare(0, 8, "#version") == 0 && lineEnd != std::string::npos)
            text.insert(lineEnd + 1, std::string("#define ") + define + "\n");
        // An empty result, from an empty or unread file, gives no shader and no compile.
        shader = text.empty() ? nullptr : loader.loadFromText(text, path, kind);
    }
    // A shader of another stage counts as failed, just as a missing file does.
    return shader && shader->kind() == kind ? shader : nullptr;
}

// A program goes into the registry under its own name only after it links, so one that fails is
// never registered.
bool linkAndRegister(const Ref<Program>& program)
{
    if (!program->link())
        return false; // the program or its shader has said why, in one line
    ResourceRegistry::instance(Registry::Programs).add(program->name(), program);
    return true;
}

} // namespace

bool createRenderTargets(int32_t width, int32_t height)
{
    // Integer division: a 1279 × 719 size gives 639 × 359 half targets.
    const int32_t halfWidth = width / 2, halfHeight = height / 2;
    const TargetSpec specs[] = {
        {"diffuse_specular", TextureFormat::RGBA, width, height, TextureFilter::Nearest, TextureFilter::Nearest},
        {"normal_depth", TextureFormat::RGBA32F, width, height, TextureFilter::Linear, TextureFilter::Linear},
        {"normal_depth_half", TextureFormat::RGBA16F, halfWidth, halfHeight, TextureFilter::Linear,
         TextureFilter::Linear},
        {"depth", TextureFormat::Depth24Stencil8, width, height, TextureFilter::Nearest, TextureFilter::Nearest},
        {"light_accumulation", TextureFormat::RGBA, width, height, TextureFilter::Linear,
         TextureFilter::LinearMipmapLinear},
        {"ssao_buffer", TextureFormat::RGBA, halfWidth, halfHeight, TextureFilter::Linear, TextureFilter::Linear},
        {"vsm_buffer", TextureFormat::RGBA16F, kShadowMapSize, kShadowMapSize, TextureFilter::Linear,
         TextureFilter::Linear},
    };
    ResourceRegistry& textures = ResourceRegistry::instance(Registry::Textures);
    // Binds the new texture so that the mipmap build and the raw glTexParameteri act on it, sets
    // its filters and edge clamping, unbinds it and registers it under the spec's name.
    auto addTarget = [&](const TargetSpec& spec) {
        Ref<Texture2D> texture = makeRef<Texture2D>();
        texture->create(spec.width, spec.height, spec.format);
        texture->bind();
        SamplerParams params = texture->samplerParams();
        params.magFilter = spec.mag;
        params.minFilter = spec.min;
        params.wrapS = params.wrapT = TextureWrap::ClampToEdge;
        params.compare = false; // the depth target is read as plain depth values
        texture->setSamplerParams(params);
        // Among the specs here only "light_accumulation" has a mipmapped filter, so it is the only
        // target that gets mipmaps.
        if (spec.min == TextureFilter::LinearMipmapLinear) {
            generateBoundMipmaps(GL_TEXTURE_2D);
            // No pass reads below level kLightMipmapLevels, so the mipmaps
            // rebuilt every frame stop there.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kLightMipmapLevels);
        }
        texture->unbind();
        textures.add(spec.name, texture);
    };
    for (const TargetSpec& spec : specs)
        addTarget(spec);

    // The shadow depth is a render buffer, not a texture, but goes into the texture registry as
    // "vsm_depth" because createFramebuffers looks every attachment up there.
    Ref<RenderBuffer> shadowDepth = makeRef<RenderBuffer>();
    shadowDepth->create(kShadowMapSize, kShadowMapSize);
    textures.add("vsm_depth", shadowDepth);

    // Added after the table at half size, filtered linearly both ways.
    addTarget({"lightstreaks", TextureFormat::RGBA, halfWidth, halfHeight, TextureFilter::Linear,
               TextureFilter::Linear});
    // Nothing here reports failure, so the result is always true.
    return true;
}

bool createFramebuffers(int32_t width, int32_t height)
{
    // These slot numbers go to Framebuffer::attach unchanged.
    constexpr int32_t kColor0 = 0, kColor1 = 1, kDepth = 4, kDepthStencil = 6;
    struct AttachmentSpec {
        int32_t slot;
        const char* texture;
    };
    struct FramebufferSpec {
        const char* name;
        int32_t width, height;
        // Room for three attachments; entries a spec leaves out are zero-initialised, and their
        // null texture name makes the loop skip them.
        AttachmentSpec attachments[3];
    };
    const int32_t halfWidth = width / 2, halfHeight = height / 2;
    const FramebufferSpec specs[] = {
        {"GBuffer",
         width,
         height,
         {{kColor0, "diffuse_specular"}, {kColor1, "normal_depth"}, {kDepthStencil, "depth"}}},
        // The G-buffer's depth, read-only here: the light pass tests each
        // light's quad against it and skips surfaces out of the light's reach.
        {"LBuffer", width, height, {{kColor0, "light_accumulation"}, {kDepthStencil, "depth"}}},
        {"SBuffer", halfWidth, halfHeight, {{kColor0, "ssao_buffer"}}},
        {"DSBuffer", halfWidth, halfHeight, {{kColor0, "normal_depth_half"}}},
        {"VSMBuffer", kShadowMapSize, kShadowMapSize, {{kColor0, "vsm_buffer"}, {kDepth, "vsm_depth"}}},
    };
    constexpr size_t kCount = sizeof specs / sizeof specs[0];

    // Everything is built before anything is registered, so that a failure
    // leaves no framebuffer of this step behind.
    Ref<Framebuffer> built[kCount];
    for (size_t i = 0; i < kCount; ++i) {
        const FramebufferSpec& spec = specs[i];
        Ref<Framebuffer> framebuffer = makeRef<Framebuffer>();
        framebuffer->setSize(spec.width, spec.height);
        for (const AttachmentSpec& a : spec.attachments) {
            if (!a.texture)
                continue;
            Ref<Texture> texture = findTexture(a.texture);
            // A missing target stops the step with a message before any framebuffer is registered.
            if (!texture) {
                std::fprintf(stderr, "orvo: framebuffer \"%s\" needs the render target \"%s\", which does not exist\n",
                             spec.name, a.texture);
                return false;
            }
            framebuffer->attach(a.slot, texture);
        }
        // create returning false counts as an incomplete framebuffer and fails the whole step.
        if (!framebuffer->create()) {
            std::fprintf(stderr, "orvo: framebuffer \"%s\" (%d x %d) is incomplete on this driver\n", spec.name,
                         spec.width, spec.height);
            return false;
        }
        built[i] = framebuffer;
    }
    ResourceRegistry& framebuffers = ResourceRegistry::instance(Registry::Framebuffers);
    // Registration begins only once all five are complete.
    for (size_t i = 0; i < kCount; ++i)
        framebuffers.add(specs[i].name, built[i]);
    return true;
}

bool loadPrograms()
{
    // One loader serves every program, with the shader directory as its include directory.
    ShaderLoader loader;
    loader.setIncludeDirectory(kShaderDirectory);

    for (const char* name : kVertexFragmentPrograms) {
        Ref<Program> program = makeRef<Program>();
        program->setName(name);
        Ref<Shader> vs = loadStage(loader, name, ".vs", ShaderKind::Vertex);
        Ref<Shader> fs = loadStage(loader, name, ".fs", ShaderKind::Fragment);
        // Every program has both stages: without its fragment shader GL
        // would link the fixed-function one and draw wrong colours silently.
        if (!vs || !fs)
            return false; // the loader has named the file
        program->setVertexShader(vs);
        program->setFragmentShader(fs);
        // A link failure stops loading, but programs registered before it stay in the registry.
        if (!linkAndRegister(program))
            return false;
    }

    for (const GeometryProgramSpec& spec : kGeometryPrograms) {
        Ref<Program> program = makeRef<Program>();
        program->setName(spec.name);
        // A failure of any of the three stages ends loading with false.
        Ref<Shader> gs = loadStage(loader, spec.name, ".gs", ShaderKind::Geometry);
        Ref<Shader> vs = loadStage(loader, spec.name, ".vs", ShaderKind::Vertex);
        Ref<Shader> fs = loadStage(loader, spec.name, ".fs", ShaderKind::Fragment);
        if (!gs || !vs || !fs)
            return false; // the loader has named the file
        // These settings are applied to the geometry shader before the program links.
        gs->setGeometryInput(spec.input);
        gs->setGeometryOutput(spec.output);
        gs->setGeometryMaxVertices(spec.maxVertices);
        program->setVertexShader(vs);
        program->setFragmentShader(fs);
        program->setGeometryShader(gs);
        if (!linkAndRegister(program))
            return false;
    }
    return true;
}

Ref<Program> referenceProgram(const char* name)
{
    // For "blur" the cached name is "blur:reference".
    const std::string registered = std::string(name) + kReferenceSuffix;
    ResourceRegistry& programs = ResourceRegistry::instance(Registry::Programs);
    // A variant built by an earlier call is returned as it is.
    if (Ref<Program> found = programs.findAs<Program>(registered))
        return found;
    ShaderLoader loader;
    loader.setIncludeDirectory(kShaderDirectory);
    Ref<Program> program = makeRef<Program>();
    program->setName(registered);
    Ref<Shader> vs = loadStage(loader, name, ".vs", ShaderKind::Vertex, kReferenceMacro);
    Ref<Shader> fs = loadStage(loader, name, ".fs", ShaderKind::Fragment, kReferenceMacro);
    // A failure returns null without registering anything, so the next request tries again.
    if (!vs || !fs)
        return nullptr;
    program->setVertexShader(vs);
    program->setFragmentShader(fs);
    // The geometry table decides: a name found in it gets its ".gs" built with the same macro and
    // the table's settings, and any other name gets no geometry stage.
    for (const GeometryProgramSpec& spec : kGeometryPrograms) {
        if (std::string(spec.name) != name)
            continue;
        Ref<Shader> gs = loadStage(loader, name, ".gs", ShaderKind::Geometry, kReferenceMacro);
        if (!gs)
            return nullptr;
        gs->setGeometryInput(spec.input);
        gs->setGeometryOutput(spec.output);
        gs->setGeometryMaxVertices(spec.maxVertices);
        program->setGeometryShader(gs);
    }
    // On success the variant is registered under the suffixed name, which later calls find.
    return linkAndRegister(program) ? program : nullptr;
}

bool createRendererResources(int32_t width, int32_t height)
{
    // The && stops at the first step that returns false, so later steps never run after a failure.
    return createRenderTargets(width, height) && createFramebuffers(width, height) && loadPrograms();
}

} // namespace orvo
