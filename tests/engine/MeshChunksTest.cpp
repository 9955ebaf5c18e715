// Large bins cut into runs with boxes, the view test on those boxes, and a
// SubModel that skips the runs out of view without changing the picture.

#include "core/Matrix4.h"
#include "gpu/Device.h"
#include "gpu/Mesh.h"
#include "gpu/MeshChunks.h"
#include "loaders/MeshLoader.h"
#include "scene/Camera.h"
#include "scene/Drawable.h"
#include "scene/Scene.h"
#include "scene/State.h"
#include "scene/StateSet.h"
#include "support/GLTestContext.h"
#include "support/OffscreenTarget.h"
#include "support/ShaderFixture.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace corvane;
using namespace orvo::test;

namespace {

// Bins store the primitive type as a plain uint32_t, so the enum is cast once for the bin literals
// below.
constexpr uint32_t kTriangles = static_cast<uint32_t>(PrimitiveType::Triangles);

// A row of unit quads along x at height 0 and depth z, two triangles each,
// quad q covering x in [q + x0, q + x0 + 1]; its four vertices are 4q..4q+3.
struct QuadRow {
    std::vector<float> positions;
    std::vector<uint16_t> indices;

    QuadRow(int quads, float x0, float z)
    {
        for (int q = 0; q < quads; ++q) {
            const float x = x0 + static_cast<float>(q);
            const float corners[4][3] = {{x, -0.5f, z}, {x + 1.0f, -0.5f, z}, {x + 1.0f, 0.5f, z}, {x, 0.5f, z}};
            for (const auto& c : corners)
                positions.insert(positions.end(), c, c + 3);
            const uint16_t v = static_cast<uint16_t>(4 * q);
            for (uint16_t i : {0, 1, 2, 0, 2, 3})
                indices.push_back(static_cast<uint16_t>(v + i));
        }
    }
    // Returns one bin over the whole row: every index, vertices 0 to the last, drawn as a triangle
    // list. For 5 quads that is 30 indices and vertices 0 to 19.
    MeshBin bin() const
    {
        return {0, 0, static_cast<uint32_t>(indices.size()), 0, static_cast<uint32_t>(positions.size() / 3 - 1),
                kTriangles};
    }
    // Cuts the bin into runs of at most perChunk triangles. chunkTriangleBin receives the raw
    // position bytes with a 12-byte stride and the raw 2-byte indices, each with its count.
    std::vector<MeshChunk> chunks(const MeshBin& b, uint32_t perChunk) const
    {
        return chunkTriangleBin(b, reinterpret_cast<const uint8_t*>(positions.data()),
                                static_cast<uint32_t>(positions.size() / 3), 12,
                                reinterpret_cast<const uint8_t*>(indices.data()), 2,
                                static_cast<uint32_t>(indices.size()), perChunk);
    }
};

TEST(MeshChunks, RunsFollowTheBinInOrderWithTheirBoxesAndVertexRanges)
{
    const QuadRow row(5, 10.0f, -3.0f); // 10 triangles
    // 10 triangles at 4 a run give runs of 4, 4 and 2 triangles. That is 12, 12 and 6 indices
    // starting at 0, 12 and 24. The first run covers quads 0 and 1, vertices 0 to 7 and x from 10
    // to 12.
    const std::vector<MeshChunk> chunks = row.chunks(row.bin(), 4);
    ASSERT_EQ(chunks.size(), 3u);
    const struct {
        uint32_t first, count, minVertex, maxVertex;
        float loX, hiX;
    } expected[] = {
        {0, 12, 0, 7, 10.0f, 12.0f},   // quads 0 and 1
        {12, 12, 8, 15, 12.0f, 14.0f}, // quads 2 and 3
        {24, 6, 16, 19, 14.0f, 15.0f}, // quad 4, the short last run
    };
    for (size_t i = 0; i < chunks.size(); ++i) {
        const MeshChunk& c = chunks[i];
        EXPECT_EQ(c.first, expected[i].first) << i;
        EXPECT_EQ(c.count, expected[i].count) << i;
        EXPECT_EQ(c.minVertex, expected[i].minVertex) << i;
        EXPECT_EQ(c.maxVertex, expected[i].maxVertex) << i;
        EXPECT_EQ(c.lo[0], expected[i].loX) << i;
        EXPECT_EQ(c.hi[0], expected[i].hiX) << i;
        // Every quad spans y -0.5 to 0.5 at a single depth, so each box is flat in z.
        EXPECT_EQ(c.lo[1], -0.5f);
        EXPECT_EQ(c.hi[1], 0.5f);
        EXPECT_EQ(c.lo[2], -3.0f);
        EXPECT_EQ(c.hi[2], -3.0f);
    }

    // A bin that starts later in the index block counts from there.
    MeshBin later = row.bin();
    later.first = 6;
    later.count = 18; // quads 1 to 3
    // Indices 6 to 23 are 6 triangles. At 2 a run that gives 3 runs of 6 indices starting at 6, 12
    // and 18, and the first begins at quad 1, where x = 11.
    const std::vector<MeshChunk> tail = row.chunks(later, 2);
    ASSERT_EQ(tail.size(), 3u);
    EXPECT_EQ(tail[0].first, 6u);
    EXPECT_EQ(tail[2].first, 18u);
    EXPECT_EQ(tail[2].count, 6u);
    EXPECT_EQ(tail[0].lo[0], 11.0f);
}

TEST(MeshChunks, BinsThatCannotBeCutAreDrawnWhole)
{
    QuadRow row(4, 0.0f, 0.0f);
    MeshBin strip = row.bin();
    strip.primitive = static_cast<uint32_t>(PrimitiveType::TriangleStrip);
    MeshBin pastTheEnd = row.bin();
    pastTheEnd.count += 3;
    QuadRow stray(4, 0.0f, 0.0f);
    // Index 7 belongs to quad 1, and the row has only 16 vertices.
    stray.indices[7] = 400; // beyond the vertices
    QuadRow notANumber(4, 0.0f, 0.0f);
    // Element 13 is the y of vertex 4, the first corner of quad 1.
    notANumber.positions[13] = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        const QuadRow& row;
        MeshBin bin;
        uint32_t perChunk;
    } cases[] = {
        {"not a triangle list", row, strip, 2},
        {"fits in one run", row, row.bin(), 8},
        {"exactly one run", row, row.bin(), 8},
        {"no run length", row, row.bin(), 0},
        {"indices past the index block", row, pastTheEnd, 2},
        {"an index past the vertices", stray, stray.bin(), 2},
        {"a position that is not a number", notANumber, notANumber.bin(), 2},
    };
    // For each of these bins chunkTriangleBin must return no runs at all rather than a partial
    // list.
    for (const auto& c : cases)
        EXPECT_TRUE(c.row.chunks(c.bin, c.perChunk).empty()) << c.what;
    EXPECT_EQ(row.chunks(row.bin(), 7).size(), 2u) << "one triangle over a run is two runs";
}

TEST(MeshChunks, TheViewKeepsEveryBoxThatReachesIntoIt)
{
    // 90 degrees wide and high, near 1, far 100, looking down -z.
    Ref<Camera> camera = makeRef<Camera>();
    camera->setFieldOfView(90.0f);
    camera->setNearPlane(1.0f);
    camera->setFarPlane(100.0f);
    camera->computeMatrices(1.0f);
    // The frustum comes from the projection alone, so the boxes below are in eye space, with the
    // eye at the origin looking down -z.
    const ViewFrustum view(camera->projection());
    const struct {
        const char* what;
        float lo[3], hi[3];
        float margin;
        bool shown;
    } cases[] = {
        {"in front", {-1, -1, -11}, {1, 1, -9}, 0, true},
        {"around the eye", {-1, -1, -1}, {1, 1, 1}, 0, true},
        {"across the near plane", {-0.2f, -0.2f, -2}, {0.2f, 0.2f, -0.5f}, 0, true},
        {"behind the eye", {-1, -1, 0.5f}, {1, 1, 3}, 0, false},
        {"left of the view", {-30, -1, -11}, {-12, 1, -9}, 0, false},
        {"right of the view", {12, -1, -11}, {30, 1, -9}, 0, false},
        {"above the view", {-1, 12, -11}, {1, 30, -9}, 0, false},
        {"below the view", {-1, -30, -11}, {1, -12, -9}, 0, false},
        {"beyond the far plane", {-1, -1, -130}, {1, 1, -101}, 0, false},
        {"a corner of it inside", {9, 9, -11}, {20, 20, -9}, 0, true},
        {"just right, reached by its margin", {11.5f, -1, -11}, {20, 1, -10}, 1.0f, true},
        {"just right, its margin too small", {11.5f, -1, -11}, {20, 1, -10}, 0.2f, false},
    };
    // At 90 degrees the side planes meet depth z at x or y = ±(-z), so at z = -11 the view reaches
    // x = 11. The box ending at -12 is therefore outside. The box starting at 11.5 lies 0.5 beyond
    // that edge, within a margin of 1 but not of 0.2. A box need only overlap the view, as the
    // corner case shows.
    for (const auto& c : cases)
        EXPECT_EQ(view.mayShow(c.lo, c.hi, c.margin), c.shown) << c.what;
}

// Switches the culling back on however the test ends.
struct ChunkCullingRestorer {
    // setChunkCulling is called on the class, so the setting outlives the test; without this, a
    // failed assertion with culling off would leave it off for later tests.
    ~ChunkCullingRestorer() { SubModel::setChunkCulling(true); }
};

using SubModelChunksTest = GLTest;

TEST_F(SubModelChunksTest, SkipsTheRunsOutOfViewAndDrawsTheSamePicture)
{
    const ChunkCullingRestorer restorer;
    Ref<Device> device = makeRef<Device>();
    device->resetState();
    Ref<StateSet> stateSet = makeRef<StateSet>();
    stateSet->setDevice(device);
    const char* const vertexShader = R"(#version 150 compatibility
in vec3 POSITION;
out float shade;
void main()
{
    shade = fract(POSITION.x * 0.137);
    gl_Position = gl_ProjectionMatrix * gl_ModelViewMatrix * vec4(POSITION, 1.0);
}
)";
    // Shaded along the row, so that a wrong or missing quad shows.
    const char* const fragmentShader = R"(#version 150 compatibility
in float shade;
void main() { gl_FragColor = vec4(shade, 1.0, 0.0, 1.0); }
)";
    Ref<Program> program = linkProgram(vertexShader, fragmentShader);
    ASSERT_TRUE(program);

    // 600 quads from x = -300 to 300 at depth -4, cut by the loader into
    // runs of kTrianglesPerChunk triangles; the camera sees about x = -4 to 4.
    const QuadRow row(600, -300.0f, -4.0f);
    RmshData data;
    data.flags = RmshPosition;
    data.stride = 12;
    data.vertexCount = static_cast<uint32_t>(row.positions.size() / 3);
    data.vertices = reinterpret_cast<const uint8_t*>(row.positions.data());
    data.indexSize = 2;
    data.indexCount = static_cast<uint32_t>(row.indices.size());
    data.indices = reinterpret_cast<const uint8_t*>(row.indices.data());
    data.bins = {row.bin()};
    Ref<Mesh> mesh = createMesh(data);
    // createMesh cuts the bin itself, and the runs it made for bin 0 are read back here.
    const uint32_t runs = static_cast<uint32_t>(mesh->binChunks(0).size());
    ASSERT_GE(runs, 4u) << "the row is cut into runs";

    // A second SubModel of the same bin shifted by 300: its view holds runs
    // at the other end of the row, which the node's own matrix must find.
    auto root = makeRef<ProgramNode>(program);
    auto model = makeRef<Model>(mesh);
    root->addChild(model);
    auto centre = makeRef<SubModel>(mesh->bin(0));
    // Each node gets the mesh's runs for bin 0 so it can test them against the view.
    centre->cullByChunks(mesh, 0);
    model->addChild(centre);
    auto shifted = makeRef<SubModel>(mesh->bin(0));
    shifted->cullByChunks(mesh, 0);
    shifted->transform().mode = TransformMode::Translate;
    // Moving by -298 puts local x 294 to 300 at world -4 to 2, the end of the row the view sees,
    // and lifts it 1.2 above the centre row.
    shifted->transform().position = {-298.0f, 1.2f, 0.0f};
    model->addChild(shifted);
    Scene scene;
    scene.setRoot(root);
    scene.update(0.0f);
    Ref<Camera> camera = makeRef<Camera>();
    camera->setFieldOfView(90.0f);
    camera->setNearPlane(1.0f);
    camera->setFarPlane(50.0f);
    // 90 degrees at aspect 1 sees x and y from -4 to 4 at the row's depth of -4.
    camera->computeMatrices(1.0f);

    OffscreenTarget target(64);
    ASSERT_TRUE(target.ok());
    // Draws once with culling set as asked and counts the triangles GL made with a primitives
    // query. GL_QUERY_RESULT waits until the count is ready. Resetting device state around the
    // target makes both passes start from the same state.
    auto draw = [&](bool culling, GLuint* primitives) {
        SubModel::setChunkCulling(culling);
        device->resetState();
        target.begin(*device);
        device->setProjectionMatrix(camera->projection());
        stateSet->clear();
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        scene.render(Matrix4(), *stateSet, 0);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, primitives);
        glDeleteQueries(1, &query);
        device->resetState();
        target.end(*device);
        return target.pixels();
    };
    GLuint all = 0, culled = 0;
    const std::vector<uint8_t> whole = draw(false, &all);
    const std::vector<uint8_t> skipped = draw(true, &culled);
    // With culling off each node draws all 600 quads, 1200 triangles.
    EXPECT_EQ(all, 2u * 1200u);
    EXPECT_GT(culled, 0u);
    EXPECT_LE(culled, 2u * 2u * kTrianglesPerChunk) << "at most two runs of each node reach into the view";
    size_t differing = 0;
    for (size_t i = 0; i < whole.size(); ++i)
        differing += whole[i] != skipped[i];
    EXPECT_EQ(differing, 0u) << "bytes of the picture that culling changed";
    // Both rows are in the picture: the centre one across the middle, the
    // shifted one above it.
    auto green = [&](int x, int y) { return whole[(static_cast<size_t>(y) * 64 + x) * 4 + 1]; };
    EXPECT_EQ(green(32, 32), 255);
    EXPECT_EQ(green(32, 41), 255);
    // At 8 pixels a unit the centre row covers about rows 28 to 36 and the raised row about 37 to
    // 45. Row 41 therefore falls on the shifted row, and row 5 on neither.
    EXPECT_EQ(green(32, 5), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
