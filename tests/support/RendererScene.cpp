/*
 * Builds a small deferred-rendering test scene entirely from generated data.
 * registerPipelineTextures puts procedural textures into the texture registry under the names the
 * scene looks up. loadPipelineContent creates the renderer's resources first. QuadMesh collects
 * quads into vertex and index arrays and uploads them as one mesh with bins, and
 * makeFloorAndCubeMesh uses it to make a floor bin and a unit-cube bin. TestScenePart::buildScene
 * assembles the camera, the geometry program, the materials, the floor, three boxes and the lights
 * its options ask for. Its helpers project world points to pixels and find where a box's shadow
 * lands on the floor.
 */
#include "support/RendererScene.h"

#include "gpu/Mipmaps.h"
#include "gpu/Texture.h"
#include "loaders/ResourceRegistry.h"
#include "renderer/RenderTargets.h"
#include "scene/State.h"
#include "scene/Drawable.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace orvo::test {

using namespace corvane;

namespace {

// Clamps to [0, 1] and rounds to the nearest byte, e.g. 0.78 gives 199 and 0.5 gives 128.
uint8_t toByte(float v)
{
    return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f));
}

// An RGBA texture from a function of (x, y), repeating, with mipmaps.
template <class Fn>
Ref<Texture2D> makeTexture(int size, Fn texel)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float rgba[4];
            // The callback writes four floats (RGBA) for each texel, stored row by row in y order.
            texel(x, y, rgba);
            for (int c = 0; c < 4; ++c)
                pixels[static_cast<size_t>((y * size + x) * 4 + c)] = toByte(rgba[c]);
        }
    Ref<Texture2D> texture = makeRef<Texture2D>();
    texture->create(size, size, TextureFormat::RGBA);
    texture->bind();
    texture->upload(pixels.data());
    SamplerParams params = texture->samplerParams();
    params.magFilter = TextureFilter::Linear;
    params.minFilter = TextureFilter::LinearMipmapLinear;
    params.wrapS = params.wrapT = TextureWrap::Repeat;
    texture->setSamplerParams(params);
    // generateBoundMipmaps is given only the target, so the texture must still be bound here,
    // after the upload.
    corvane::generateBoundMipmaps(GL_TEXTURE_2D);
    texture->unbind();
    return texture;
}

Ref<TextureCube> makeCubeLightTexture()
{
    constexpr int kSize = 16;
    Ref<TextureCube> cube = makeRef<TextureCube>();
    cube->create(kSize, kSize, TextureFormat::RGBA);
    cube->bind();
    // Every face is opaque white except +Y, whose texels are (40, 255, 40, 255), a green.
    std::vector<uint8_t> white(kSize * kSize * 4, 255), green(kSize * kSize * 4, 255);
    for (size_t i = 0; i < green.size(); i += 4) {
        green[i] = 40;
        green[i + 2] = 40;
    }
    for (int face = 0; face < 6; ++face) {
        // GL numbers the cube-face targets consecutively in the order +X, -X, +Y, -Y, +Z, -Z, so
        // face 2 is +Y.
        const GLenum target = static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
        const bool positiveY = target == GL_TEXTURE_CUBE_MAP_POSITIVE_Y;
        glTexSubImage2D(target, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE,
                        positiveY ? green.data() : white.data());
    }
    cube->unbind();
    return cube;
}

// Mixes two integer coordinates into a value in [0, 1] by keeping the low 16 bits of the scrambled
// word. The same (x, y) always gives the same value.
float hash(int x, int y)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

} // namespace

void registerPipelineTextures()
{
    ResourceRegistry& textures = ResourceRegistry::instance(Registry::Textures);
    // A radial falloff. Distance from the centre is scaled so that an edge midpoint is at 1, and
    // brightness is (1 - r)². For example, texel (32, 32) gives r ≈ 0.02 and v ≈ 0.96, while a
    // corner gives r clamped to 1 and v = 0.
    textures.add("pointlight.png", makeTexture(64, [](int x, int y, float* c) {
                     const float dx = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f;
                     const float dy = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
                     const float r = std::fmin(std::sqrt(dx * dx + dy * dy), 1.0f);
                     const float v = (1.0f - r) * (1.0f - r);
                     c[0] = c[1] = c[2] = v;
                     c[3] = 1.0f;
                 }));
    textures.add("perlin_noise_seamless.jpg", makeTexture(64, [](int x, int y, float* c) {
                     // Grey values between 0.3 and 1.0: a coarse hash shared by each 4×4 block
                     // plus a fine per-texel hash.
                     c[0] = c[1] = c[2] = 0.3f + 0.4f * hash(x / 4, y / 4) + 0.3f * hash(x, y);
                     c[3] = 1.0f;
                 }));
    textures.add("cubelight_cube.dds", makeCubeLightTexture());
    textures.add("test_checker", makeTexture(64, [](int x, int y, float* c) {
                     // Squares of 16 texels alternate between 0.78 and 0.5 grey, four across the
                     // texture. The floor repeats it 6 times, giving 24 squares along each side.
                     const bool light = ((x / 16) + (y / 16)) % 2 == 0;
                     c[0] = c[1] = c[2] = light ? 0.78f : 0.5f;
                     c[3] = 1.0f;
                 }));
    textures.add("test_specular", makeTexture(4, [](int, int, float* c) {
                     c[0] = c[1] = c[2] = 0.35f;
                     c[3] = 1.0f;
                 }));
}

// Renderer resources come first. If they fail, no textures are registered and the result is false.
bool loadPipelineContent(int32_t width, int32_t height)
{
    if (!createRendererResources(width, height))
        return false;
    registerPipelineTextures();
    return true;
}

// Adds one quad spanning centre ± u ± v as two triangles, wound counter-clockwise when seen from
// the side u × v points to. Texture coordinates run from 0 to uvScale. Indices are 16-bit, so the
// mesh must stay under 65536 vertices.
void QuadMesh::addQuad(const Vector3& centre, const Vector3& u, const Vector3& v, float uvScale)
{
    const Vector3 n = u.cross(v).normalized();
    // base is the index of this quad's first vertex in the shared array, and it offsets the quad's
    // six indices.
    const uint16_t base = static_cast<uint16_t>(vertices.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
        const Vector3 p = centre + u * c[0] + v * c[1];
        vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {(c[0] + 1) * 0.5f * uvScale, (c[1] + 1) * 0.5f * uvScale}});
    }
    for (uint16_t i : {0, 1, 2, 0, 2, 3})
        indices.push_back(static_cast<uint16_t>(base + i));
}

Ref<Mesh> QuadMesh::build(std::vector<MeshBin> bins) const
{
    Ref<VertexBuffer> vb = makeRef<VertexBuffer>();
    vb->setStride(sizeof(Vertex));
    // Offsets 0, 12 and 24 follow the order in which addQuad fills each vertex: 3 position floats,
    // then 3 normal floats, then 2 texture-coordinate floats.
    vb->addAttribute(VertexSemantic::Position, 0, 3);
    vb->addAttribute(VertexSemantic::Normal, 12, 3);
    vb->addAttribute(VertexSemantic::TexCoord, 24, 2);
    vb->generate();
    vb->bind();
    vb->setData(BufferUsage::StaticDraw, vertices.size() * sizeof(Vertex), vertices.data());
    vb->unbind();
    Ref<IndexBuffer> ib = makeRef<IndexBuffer>();
    ib->setIndexSize(2);
    ib->generate();
    ib->bind();
    ib->setData(BufferUsage::StaticDraw, indices.size() * sizeof(uint16_t), indices.data());
    ib->unbind();

    Ref<Mesh> mesh = makeRef<Mesh>();
    mesh->setVertexBuffer(vb);
    mesh->setIndexBuffer(ib);
    mesh->setBins(std::move(bins));
    return mesh;
}

Ref<Mesh> makeFloorAndCubeMesh()
{
    QuadMesh quads;
    // Floor, facing up: u along x, v along -z.
    quads.addQuad({0, 0, 0}, {12, 0, 0}, {0, 0, -12}, 6.0f);
    // The floor is the first quad, so it owns vertices 0 to 3 and the cube's vertices start at 4.
    const uint32_t floorVertices = quads.vertexCount();
    // Cube faces, each u × v pointing outwards.
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float side : {1.0f, -1.0f}) {
            const Vector3 n = axes[a] * side;
            // u and v use the two axes after a. Scaling u by side flips u × v so it points outward
            // on both faces. For example, a = 0 and side = -1 give u = (0, -0.5, 0), v = (0, 0,
            // 0.5) and u × v = (-0.25, 0, 0), which points toward -x.
            const Vector3 u = axes[(a + 1) % 3] * (0.5f * side);
            const Vector3 v = axes[(a + 2) % 3] * 0.5f;
            // Each face sits half a unit out along its normal, which gives a unit cube centred on
            // the origin.
            quads.addQuad(n * 0.5f, u, v, 1.0f);
        }
    const uint32_t triangles = static_cast<uint32_t>(PrimitiveType::Triangles);
    // The floor bin covers the first 6 indices and vertices 0 to 3. The cube bin covers the next
    // 36 indices (6 faces × 6) and vertices 4 to 27.
    return quads.build({{0, 0, 6, 0, floorVertices - 1, triangles},
                        {6, 0, 36, floorVertices, quads.vertexCount() - 1, triangles}});
}

// Each centre's y is half the box's size, so every scaled unit cube rests on the floor at y = 0.
const TestBox TestScenePart::kBoxes[3] = {
    {{-1.2f, 0.6f, 0.2f}, 1.2f},
    {{1.8f, 0.45f, -1.2f}, 0.9f},
    {{0.4f, 0.5f, -7.0f}, 1.0f},
};
const Vector3 TestScenePart::kOrangeLight{-3.5f, 0.6f, 2.0f};
const Vector3 TestScenePart::kOrangeColour{1.0f, 0.45f, 0.12f};
const Vector3 TestScenePart::kBlueLight{3.5f, 0.6f, 2.0f};
const Vector3 TestScenePart::kBlueColour{0.25f, 0.5f, 1.0f};
const Vector3 TestScenePart::kCubeLight{0.0f, 2.5f, -3.5f};

TestScenePart::TestScenePart() : TestScenePart(Options()) {}

TestScenePart::TestScenePart(Options options) : options_(options) {}

Ref<Scene> TestScenePart::buildScene()
{
    ResourceRegistry& programs = ResourceRegistry::instance(Registry::Programs);
    ResourceRegistry& textures = ResourceRegistry::instance(Registry::Textures);

    Ref<Group> root = makeRef<Group>();
    sceneCamera = makeRef<Camera>();
    sceneCamera->setFieldOfView(45.0f);
    sceneCamera->setNearPlane(0.5f);
    sceneCamera->setFarPlane(40.0f);
    sceneCamera->transform().mode = TransformMode::Translate | TransformMode::Rotate;
    sceneCamera->transform().position = {0.0f, 4.5f, 9.0f};
    sceneCamera->transform().rotation = {0.0f, 0.42f, 0.0f};
    root->setNextSibling(sceneCamera);

    Ref<Program> geometry = programs.findAs<Program>("deferred_geometry");
    Ref<ProgramNode> programNode = makeRef<ProgramNode>(geometry);
    root->addChild(programNode);
    Ref<Mesh> mesh = makeFloorAndCubeMesh();
    Ref<Model> model = makeRef<Model>(mesh);
    programNode->addChild(model);
    // Textures are looked up by the names registerPipelineTextures gives them, so that function
    // must have run before the scene is built.
    SamplerSetBuilder builder;
    builder.setProgram(geometry);
    builder.newSet();
    builder.add("diffuse", textures.findAs<Texture>("test_checker"));
    builder.add("specular", textures.findAs<Texture>("test_specular"));
    Ref<SamplerSetNode> materials = makeRef<SamplerSetNode>(builder.set());
    model->addChild(materials);

    // The floor and the boxes draw bins of the one shared mesh. Each box is a SubModel of the cube
    // bin, moved and scaled by its own transform.
    Ref<SubModel> floor = makeRef<SubModel>(mesh->bin(0));
    floor->setRenderMask(1);
    materials->addChild(floor);
    for (const TestBox& b : kBoxes) {
        Ref<SubModel> box = makeRef<SubModel>(mesh->bin(1));
        box->transform().mode = TransformMode::Translate | TransformMode::Scale;
        box->transform().position = b.centre;
        box->transform().scale = {b.size, b.size, b.size};
        box->setRenderMask(1);
        materials->addChild(box);
    }

    // Lights hang below the root; the pipeline finds them anywhere.
    sun = makeRef<DirectionalLight>();
    sun->transform().mode = TransformMode::Rotate;
    sun->transform().rotation = {-0.7f, -0.7f, 0.0f};
    sun->setColour({1.0f, 0.93f, 0.82f});
    sun->setIntensity(0.85f);
    sun->setRadius(14.0f);
    root->addChild(sun);
    if (options_.shadowLight)
        addShadowLight(sun);

    if (options_.pointLights) {
        orangeLight = makeRef<PointLight>(kOrangeColour, 1.6f, kPointRadius);
        orangeLight->transform().mode = TransformMode::Translate;
        orangeLight->transform().position = kOrangeLight;
        root->addChild(orangeLight);
        blueLight = makeRef<PointLight>(kBlueColour, 1.6f, kPointRadius);
        blueLight->transform().mode = TransformMode::Translate;
        blueLight->transform().position = kBlueLight;
        root->addChild(blueLight);
    }
    if (options_.cubeLight) {
        // Upside down: the floor below it shows the map's +Y face.
        cubeLight = makeRef<CubeLight>();
        cubeLight->transform().mode = TransformMode::Translate | TransformMode::Rotate;
        cubeLight->transform().position = kCubeLight;
        cubeLight->transform().rotation = {0.0f, 0.0f, 3.1415927f};
        cubeLight->setColour({1.0f, 1.0f, 1.0f});
        cubeLight->setIntensity(1.4f);
        cubeLight->setRadius(5.0f);
        root->addChild(cubeLight);
    }
    ambient = makeRef<AmbientLight>();
    ambient->setColour({1.0f, 1.0f, 1.0f});
    ambient->setIntensity(0.08f);
    root->addChild(ambient);

    Ref<Scene> scene = makeRef<Scene>();
    scene->setRoot(root);
    return scene;
}

void TestScenePart::update(float beat)
{
    // The hook runs before the base update, so whatever it changes is seen by that frame's update.
    if (onUpdate)
        onUpdate(*this, beat);
    DeferredScenePart::update(beat);
}

// Recomputes the camera matrices for width / height, applies projection × view, divides by w and
// maps the result to pixels with y measured from the top. For example, clip-space (0, 0) lands at
// (width / 2, height / 2). Row 2 of the matrix is not used, because depth is not returned.
void TestScenePart::project(const Vector3& world, int width, int height, float& x, float& y) const
{
    Camera& cam = *sceneCamera;
    cam.computeMatrices(static_cast<float>(width) / static_cast<float>(height));
    const Matrix4 m = cam.projection() * cam.view();
    const float cx = m(0, 0) * world.x + m(0, 1) * world.y + m(0, 2) * world.z + m(0, 3);
    const float cy = m(1, 0) * world.x + m(1, 1) * world.y + m(1, 2) * world.z + m(1, 3);
    const float cw = m(3, 0) * world.x + m(3, 1) * world.y + m(3, 2) * world.z + m(3, 3);
    x = (cx / cw * 0.5f + 0.5f) * static_cast<float>(width);
    y = (0.5f - cy / cw * 0.5f) * static_cast<float>(height);
}

Vector3 TestScenePart::sunDirection() const
{
    // The direction is row 2 of the sun's rotation matrix, normalised.
    const Matrix4 r = NodeTransform::rotationMatrix(sun->transform().rotation);
    return Vector3(r(2, 0), r(2, 1), r(2, 2)).normalized();
}

// Takes a point 0.3 × size above the box's centre and moves it along the sun direction until y
// reaches 0. For the first box that point starts at y = 0.96. The result is where that point's
// shadow falls on the floor, and l.y must be nonzero for it.
Vector3 TestScenePart::shadowProbe(const TestBox& box) const
{
    const Vector3 inside = box.centre + Vector3(0.0f, 0.3f * box.size, 0.0f);
    const Vector3 l = sunDirection();
    return inside - l * (inside.y / l.y);
}

} // namespace orvo::test
