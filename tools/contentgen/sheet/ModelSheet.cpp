/*
 * Draws each bin of a model off screen and lays the results out on a TileSheet. HiddenContext
 * supplies a GL context where none exists. BinRenderer builds, once, a shader program, a
 * framebuffer whose colour texture it reads back, a checker and a white texture, and an axis
 * vertex buffer. render() writes the model to rmsh bytes and parses them back into a Mesh; for
 * each non-empty bin it draws three views into the framebuffer and copies each into a third of
 * that bin's picture. renderModelSheet() sizes the sheet and places one cell per bin, each model
 * starting a new row.
 */
#include "sheet/ModelSheet.h"

#include "app/VideoInit.h"
#include "gpu/Device.h"
#include "gpu/Framebuffer.h"
#include "gpu/Mipmaps.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "loaders/JPEGLoader.h"
#include "loaders/MeshLoader.h"
#include "loaders/PNGLoader.h"

#include <GL/glew.h>
#include <SDL.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <map>

namespace contentgen::sheet {

using namespace corvane;

namespace {

// Normal, texture coordinate and colour pass through untransformed, so the fragment stage lights
// in model space. drawView() builds towardsLight from the camera axes in that same space.
const char* kVertexSource = R"(#version 150 compatibility
in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;
in vec4 COLOR;
uniform mat4 viewProjection;
out vec3 normal;
out vec2 uv;
out vec4 colour;
void main()
{
    normal = NORMAL;
    uv = TEXCOORD;
    colour = COLOR;
    gl_Position = viewProjection * vec4(POSITION, 1.0);
}
)";

// A directional light from the viewer's upper left and some ambient; the
// vertex colour counts only for models that store one.
const char* kFragmentSource = R"(#version 150 compatibility
in vec3 normal;
in vec2 uv;
in vec4 colour;
uniform sampler2D diffuse;
uniform vec3 towardsLight;
uniform float colourWeight;
void main()
{
    float lit = 1.0;
    if (dot(normal, normal) > 1e-8)
        lit = 0.28 + 0.8 * max(dot(normalize(normal), towardsLight), 0.0);
    vec3 albedo = texture(diffuse, uv).rgb * mix(vec3(1.0), colour.rgb, colourWeight);
    gl_FragColor = vec4(albedo * lit, 1.0);
}
)";

// Where the three views look from: degrees around +y from +z (the front)
// towards +x, and above the horizon.
struct ViewAngle {
    float azimuth, elevation;
};
// drawView() turns each pair into the direction towards the eye as (sin az cos el, sin el, cos az
// cos el). Azimuth 35 puts the eye on +x and +z (front right), 215 on -x and -z (back left), and
// elevation 70 nearly overhead.
const ViewAngle kViews[3] = {{35.0f, 22.0f}, {215.0f, 18.0f}, {-20.0f, 70.0f}};
// This is the vertical field of view of the square views. drawView() also uses it to set the
// camera distance.
const float kFieldOfView = glm::radians(35.0f);
// A dusky blue, apart from both the sheet's grey and unlit grey faces.
const float kBackground[3] = {0.19f, 0.23f, 0.31f};

// The model's axes from its origin (x red, y green, z blue: +z is the
// front), drawn over the bin so that pivots and facing can be checked.
struct AxisVertex {
    // Laid out to match the axis buffer's attributes, which the BinRenderer constructor sets:
    // three floats of position at offset 0, then four unsigned bytes of colour at
    // offsetof(AxisVertex, colour).
    glm::vec3 position;
    uint8_t colour[4];
};

// Only names the shader and sets its source. The BinRenderer constructor links the program that
// holds it.
Ref<Shader> makeShader(ShaderKind kind, const char* name, const char* source)
{
    Ref<Shader> shader = makeRef<Shader>(kind);
    shader->setName(name);
    shader->setSource(source);
    return shader;
}

} // namespace

// Each failure stores the reason in error_ and returns, leaving the later handles null; the
// destructor releases only what was created. The 64×64 window is never shown, and drawing goes to
// BinRenderer's framebuffer.
HiddenContext::HiddenContext()
{
    if (!initVideoSubsystem()) {
        error_ = std::string("no video (is there a display? run under xvfb-run): ") + SDL_GetError();
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("model sheet", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
        error_ = std::string("cannot open a window: ") + SDL_GetError();
        return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error_ = std::string("cannot create a GL context: ") + SDL_GetError();
        return;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    glewExperimental = GL_TRUE;
    GLenum err = glewInit();
    glGetError(); // glewInit may leave GL_INVALID_ENUM behind
    if (err != GLEW_OK)
        error_ = std::string("cannot initialise GLEW: ") + reinterpret_cast<const char*>(glewGetErrorString(err));
}

// The context is deleted before the window it was made for.
HiddenContext::~HiddenContext()
{
    if (context_)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// size is the clamped drawn size of one view. colour is the framebuffer's colour attachment, which
// readInto() reads. textures caches loaded textures by file name and maps names that failed to
// checker. readback is a buffer reused between reads.
struct BinRenderer::Impl {
    std::string textureDirectory;
    int size = 0; // pixels of one view as drawn
    Device device;
    Ref<Program> program;
    Ref<Texture2D> colour;
    Ref<Framebuffer> target;
    Ref<Texture> checker;
    Ref<Texture> white;
    Ref<VertexBuffer> axes;
    std::map<std::string, Ref<Texture>> textures;
    std::vector<uint8_t> readback;

    Ref<Texture> texture(const std::string& name, std::vector<std::string>& problems);
    void drawView(const Mesh& mesh, const MeshBin& bin, const meshes::Bounds& bounds, const ViewAngle& angle,
                  const Ref<Texture>& texture, float colourWeight);
    void drawAxes(float length);
    void setUniforms(const glm::mat4& viewProjection, const glm::vec3& towardsLight, float colourWeight);
    // Copies the drawn view, top row first, into picture at column x.
    void readInto(Picture& picture, int x);
};

Ref<Texture> BinRenderer::Impl::texture(const std::string& name, std::vector<std::string>& problems)
{
    // The cache makes each name load, and report a problem, at most once. A name that failed maps
    // to the checker, so later bins using it get the checker without a second entry in problems.
    auto found = textures.find(name);
    if (found != textures.end())
        return found->second;
    PNGLoader png;
    JPEGLoader jpeg;
    Ref<Texture> loaded;
    std::string why;
    // The loader is chosen by accepts() on the name. The path is textureDirectory + name, so the
    // directory must end in "/".
    if (png.accepts(name)) {
        loaded = png.loadFromFile(textureDirectory + name);
        why = png.lastError();
    } else if (jpeg.accepts(name)) {
        loaded = jpeg.loadFromFile(textureDirectory + name);
        why = jpeg.lastError();
    } else {
        why = name + ": the model sheet reads PNG and JPEG textures only";
    }
    if (loaded && loaded->kind() == TextureKind::Texture2D) {
        // The demo's sampling: mipmaps, trilinear, repeating.
        loaded->bind();
        corvane::generateBoundMipmaps(loaded->target());
        SamplerParams params = loaded->samplerParams();
        params.magFilter = TextureFilter::Linear;
        params.minFilter = TextureFilter::LinearMipmapLinear;
        params.wrapS = params.wrapT = TextureWrap::Repeat;
        loaded->setSamplerParams(params);
        loaded->unbind();
    } else {
        if (loaded)
            why = name + ": not a 2-D picture";
        // The loader's own message is used when it gave one, otherwise a generic one.
        problems.push_back(why.empty() ? name + ": cannot be read" : why);
        loaded = checker;
    }
    textures[name] = loaded;
    return loaded;
}

void BinRenderer::Impl::drawView(const Mesh& mesh, const MeshBin& bin, const meshes::Bounds& bounds,
                                 const ViewAngle& angle, const Ref<Texture>& texture, float colourWeight)
{
    const glm::vec3 centre = bounds.centre();
    // radius is half the diagonal of the bounds, at least 1e-3, so that a flat or single-point bin
    // still gets a usable camera.
    const float radius = std::max(0.5f * glm::length(bounds.size()), 1e-3f);
    // Places the eye so that a sphere of that radius fits the field of view with a 4% margin:
    // radius 1 gives 1 / sin(17.5°) ≈ 3.33, times 1.04 ≈ 3.46.
    const float distance = radius / std::sin(0.5f * kFieldOfView) * 1.04f;
    const float az = glm::radians(angle.azimuth), el = glm::radians(angle.elevation);
    const glm::vec3 towardsEye(std::sin(az) * std::cos(el), std::sin(el), std::cos(az) * std::cos(el));
    const glm::vec3 eye = centre + towardsEye * distance;
    const glm::mat4 view = glm::lookAt(eye, centre, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 projection =
        glm::perspective(kFieldOfView, 1.0f, std::max(distance - 2.0f * radius, distance * 0.01f), distance + 2.0f * radius);
    const glm::mat4 viewProjection = projection * view;
    const glm::vec3 right = glm::normalize(glm::cross(-towardsEye, glm::vec3(0.0f, 1.0f, 0.0f)));
    const glm::vec3 up = glm::cross(right, -towardsEye);
    // The light is set in the camera's own right and up axes, from the viewer's upper left and a
    // little from the front, so each of the three views is lit alike.
    const glm::vec3 towardsLight = glm::normalize(-0.45f * right + 0.7f * up + 0.55f * towardsEye);

    // Each view clears colour and depth and sets depth, raster and blend state afresh, because
    // drawAxes() of the previous view left its own depth and raster states behind.
    device.bindFramebuffer(target);
    glClearColor(kBackground[0], kBackground[1], kBackground[2], 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DepthStencilState depth;
    depth.depthTest = true;
    device.applyDepthStencilState(depth);
    device.applyRasterState(RasterState());
    device.applyBlendState(BlendState());
    device.useProgram(program);
    setUniforms(viewProjection, towardsLight, colourWeight);
    Ref<SamplerSet> samplers = makeRef<SamplerSet>();
    samplers->add(texture, 0);
    device.bindSamplerSet(samplers);
    device.bindVertexBuffer(mesh.vertexBuffer());
    device.bindIndexBuffer(mesh.indexBuffer());
    // bin.first counts indices, so it is scaled by the index size into a byte offset into the
    // bound index buffer: first 300 with 2-byte indices gives 600.
    const uintptr_t offset = static_cast<uintptr_t>(bin.first) * static_cast<uintptr_t>(device.indexSize());
    glDrawRangeElements(toGL(static_cast<PrimitiveType>(bin.primitive)), bin.minVertex, bin.maxVertex,
                        static_cast<GLsizei>(bin.count), device.indexType(), reinterpret_cast<const void*>(offset));

    // Using the program again turns the mesh's attribute arrays off, so
    // that the axes take only their own positions and colours.
    device.useProgram(program);
    // A colour weight of 1 together with the white texture makes the axes take their vertex
    // colours unchanged.
    setUniforms(viewProjection, towardsLight, 1.0f);
    Ref<SamplerSet> plain = makeRef<SamplerSet>();
    plain->add(white, 0);
    device.bindSamplerSet(plain);
    drawAxes(0.4f * radius);

    // Leaves no sampler set or program bound, and returns drawing to the default framebuffer,
    // sized as the hidden window.
    device.bindSamplerSet(makeRef<SamplerSet>());
    device.useProgram(nullptr);
    device.bindBackBuffer(64, 64);
}

void BinRenderer::Impl::setUniforms(const glm::mat4& viewProjection, const glm::vec3& towardsLight, float colourWeight)
{
    // Each uniform is set only if the linked program reports it. The program must already be in
    // use.
    if (const ShaderVariable* u = program->findUniform("viewProjection"))
        glUniformMatrix4fv(u->location, 1, GL_FALSE, glm::value_ptr(viewProjection));
    if (const ShaderVariable* u = program->findUniform("towardsLight"))
        glUniform3fv(u->location, 1, glm::value_ptr(towardsLight));
    if (const ShaderVariable* u = program->findUniform("colourWeight"))
        glUniform1f(u->location, colourWeight);
}

void BinRenderer::Impl::drawAxes(float length)
{
    const AxisVertex lines[6] = {
        {glm::vec3(0.0f), {255, 60, 60, 255}},   {glm::vec3(length, 0, 0), {255, 60, 60, 255}},
        {glm::vec3(0.0f), {60, 230, 60, 255}},   {glm::vec3(0, length, 0), {60, 230, 60, 255}},
        {glm::vec3(0.0f), {80, 140, 255, 255}},  {glm::vec3(0, 0, length), {80, 140, 255, 255}},
    };
    // The vertices are uploaded on every call because their length follows the current bin's
    // radius.
    axes->bind();
    axes->setData(BufferUsage::DynamicDraw, sizeof lines, lines);
    axes->unbind();
    device.applyDepthStencilState(DepthStencilState()); // over the bin
    RasterState raster;
    // The line width follows the drawn size: a drawn view of 320 pixels gives 4, and 2 is the
    // least.
    raster.lineWidth = std::max(2.0f, size / 80.0f);
    device.applyRasterState(raster);
    device.bindVertexBuffer(axes);
    glDrawArrays(GL_LINES, 0, 6);
}

void BinRenderer::Impl::readInto(Picture& picture, int x)
{
    // The whole colour texture is read, bottom row first as GL stores it, so source row size - 1 -
    // y becomes picture row y. Alpha is dropped.
    readback.assign(static_cast<size_t>(size) * size * 4, 0);
    colour->bind();
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, readback.data());
    colour->unbind();
    for (int y = 0; y < size; ++y) {
        const uint8_t* row = readback.data() + static_cast<size_t>(size - 1 - y) * size * 4;
        for (int i = 0; i < size; ++i) {
            // picture must be at least x + size pixels wide and size high; render() makes it 3 ×
            // size by size.
            uint8_t* d = picture.pixel(x + i, y);
            d[0] = row[i * 4], d[1] = row[i * 4 + 1], d[2] = row[i * 4 + 2];
        }
    }
}

BinRenderer::BinRenderer(const std::string& textureDirectory, int viewSize) : impl_(std::make_unique<Impl>())
{
    Impl& r = *impl_;
    r.textureDirectory = textureDirectory;
    // Clamped to 8..2048. Each failure below sets error_ and returns early, and render() refuses
    // to draw while it is set.
    r.size = std::clamp(viewSize, 8, 2048);
    r.program = makeRef<Program>();
    r.program->setName("model sheet");
    r.program->setVertexShader(makeShader(ShaderKind::Vertex, "model sheet vertex", kVertexSource));
    r.program->setFragmentShader(makeShader(ShaderKind::Fragment, "model sheet fragment", kFragmentSource));
    if (!r.program->link()) {
        error_ = "cannot link the model sheet's program";
        return;
    }
    r.colour = makeRef<Texture2D>();
    // A colour texture and a depth renderbuffer of the same size form the off-screen target.
    r.colour->create(r.size, r.size, TextureFormat::RGBA);
    Ref<RenderBuffer> depth = makeRef<RenderBuffer>();
    depth->create(r.size, r.size);
    r.target = makeRef<Framebuffer>();
    r.target->attach(static_cast<int32_t>(AttachmentPoint::Color0), r.colour);
    r.target->attach(static_cast<int32_t>(AttachmentPoint::Depth), depth);
    r.target->setSize(r.size, r.size);
    if (!r.target->create()) {
        error_ = "cannot create the model sheet's framebuffer";
        return;
    }
    // Magenta and black squares stand in for a texture that cannot be read.
    Ref<Texture2D> checker = makeRef<Texture2D>();
    checker->create(8, 8, TextureFormat::RGB);
    std::vector<uint8_t> squares(8 * 8 * 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The checker's 2×2-texel squares alternate, and the nearest filtering set below keeps
            // their edges sharp.
            bool on = ((x / 2) + (y / 2)) % 2 == 0;
            uint8_t* p = &squares[static_cast<size_t>(y * 8 + x) * 3];
            p[0] = on ? 255 : 0, p[1] = 0, p[2] = on ? 255 : 0;
        }
    checker->bind();
    // The unpack alignment is 1 for the upload and goes back to GL's default of 4 afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    checker->upload(squares.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    SamplerParams params = checker->samplerParams();
    params.magFilter = params.minFilter = TextureFilter::Nearest;
    checker->setSamplerParams(params);
    checker->unbind();
    r.checker = checker;

    Ref<Texture2D> white = makeRef<Texture2D>();
    white->create(1, 1, TextureFormat::RGBA);
    const uint8_t opaqueWhite[4] = {255, 255, 255, 255};
    white->bind();
    white->upload(opaqueWhite);
    white->unbind();
    r.white = white;

    r.axes = makeRef<VertexBuffer>();
    r.axes->setStride(static_cast<int32_t>(sizeof(AxisVertex)));
    r.axes->addAttribute(VertexSemantic::Position, 0, 3, GL_FLOAT);
    r.axes->addAttribute(VertexSemantic::Color, static_cast<int32_t>(offsetof(AxisVertex, colour)), 4, GL_UNSIGNED_BYTE);
    r.axes->generate();
}

BinRenderer::~BinRenderer() = default;

bool BinRenderer::render(const meshes::Model& model, std::vector<Picture>& views, std::string* error)
{
    // views is resized first, so it holds one entry per bin, all empty, even when rendering fails.
    views.assign(static_cast<size_t>(model.binCount()), Picture());
    if (!ok()) {
        if (error)
            *error = error_;
        return false;
    }
    // Drawing from the model's own rmsh bytes, parsed back, makes the sheet show what the file
    // holds.
    const std::vector<uint8_t> bytes = model.toRmsh();
    RmshData data;
    std::string why;
    if (!parseRMSH(bytes.data(), bytes.size(), data, &why)) {
        if (error)
            *error = "the model's rmsh bytes do not load: " + why;
        return false;
    }
    if (static_cast<int>(data.bins.size()) != model.binCount()) {
        if (error)
            *error = "the model's rmsh holds " + std::to_string(data.bins.size()) + " bins instead of " +
                     std::to_string(model.binCount());
        return false;
    }
    Ref<Mesh> mesh = createMesh(data);
    // The vertex colour weighs in only for models whose parts include kColor.
    const float colourWeight = (model.parts() & meshes::kColor) ? 1.0f : 0.0f;
    for (int i = 0; i < model.binCount(); ++i) {
        const MeshBin& bin = mesh->bin(i);
        // A bin with no indices, or an empty model bin, keeps its empty picture, which the sheet
        // captions as empty.
        if (bin.count == 0 || model.bin(i).empty())
            continue;
        Ref<Texture> texture = impl_->texture(model.texture(i), textureProblems_);
        const meshes::Bounds bounds = model.bin(i).bounds();
        Picture& picture = views[static_cast<size_t>(i)];
        picture = Picture(3 * impl_->size, impl_->size);
        // The three views sit side by side at x = 0, size and 2 × size.
        for (int v = 0; v < 3; ++v) {
            impl_->drawView(*mesh, bin, bounds, kViews[v], texture, colourWeight);
            impl_->readInto(picture, v * impl_->size);
        }
    }
    return true;
}

std::unique_ptr<TileSheet> renderModelSheet(const std::vector<SheetModel>& models, const ModelSheetOptions& options,
                                            std::string* error)
{
    // The renderer draws at twice the clamped size, 32..2048, which is inside BinRenderer's own
    // clamp of 8..2048. TileSheet::place() averages each 2×2 block down to one pixel.
    const int viewSize = std::clamp(options.viewSize, 16, 1024);
    // Views are drawn at twice their size; the sheet averages them down.
    BinRenderer renderer(options.textureDirectory, 2 * viewSize);
    if (!renderer.ok()) {
        if (error)
            *error = renderer.error();
        return nullptr;
    }
    int cells = 0;
    for (const SheetModel& m : models)
        cells += m.model.binCount();
    if (cells == 0) {
        if (error)
            *error = "the models have no bins";
        return nullptr;
    }
    // Every model starts a row of its own.
    const int columns = TileSheet::columnsFor(cells, 3 * viewSize, viewSize);
    int slots = 0;
    for (size_t i = 0; i < models.size(); ++i) {
        const int bins = models[i].model.binCount();
        // Every model but the last is rounded up to whole rows: with 4 columns and models of 5 and
        // 2 bins, the slots are 8 + 2 = 10.
        slots += i + 1 < models.size() ? (bins + columns - 1) / columns * columns : bins;
    }
    std::string title = "Orvo models: " + std::to_string(models.size()) + (models.size() == 1 ? " model, " : " models, ") +
                        std::to_string(cells) +
                        " bins, seen from the front right, the back left and above; origin axes x red, y green, z blue";
    auto sheet = std::make_unique<TileSheet>(std::max(slots, 1), 3 * viewSize, viewSize, title, columns);
    if (!sheet->ok()) {
        if (error)
            *error = sheet->error();
        return nullptr;
    }
    int cell = 0;
    std::vector<Picture> views;
    for (const SheetModel& m : models) {
        std::string why;
        if (!renderer.render(m.model, views, &why)) {
            if (error)
                *error = m.file + ": " + why;
            return nullptr;
        }
        for (int i = 0; i < m.model.binCount(); ++i) {
            std::string caption = m.file + " bin " + std::to_string(i) + ": " + m.model.label(i);
            if (views[static_cast<size_t>(i)].empty())
                caption += " (empty)";
            sheet->place(cell++, views[static_cast<size_t>(i)], caption);
        }
        // Rounds the cell index up to the next row start, matching the padding counted in slots.
        cell = (cell + columns - 1) / columns * columns;
    }
    // Texture problems are printed once at the end, after every model has been drawn.
    for (const std::string& problem : renderer.textureProblems())
        std::fprintf(stderr, "model sheet: texture %s (drawn as a magenta checker)\n", problem.c_str());
    return sheet;
}

} // namespace contentgen::sheet
