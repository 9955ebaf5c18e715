// Worms on llvmpipe: buffer sizes, ring counts and index widths, the two
// alternating meshes, texture coordinates, and a worm along a helix
// rendered and checked as a picture.

#include "effects/Worm.h"

#include "gpu/Device.h"
#include "support/GLTestContext.h"
#include "support/OffscreenTarget.h"
#include "support/ShaderFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace corvane;
using namespace orvo;
using namespace orvo::test;

namespace {

class WormTest : public GLTest {};

// Moves along +x at unit speed; the head is at (t, 0, 0).
class LineFunctor : public WormFunctor {
public:
    Vector3 position(float t) override { return Vector3(t, 0.0f, 0.0f); }
};

// A helix about the y axis of radius 2 that climbs 0.1 per radian.
class HelixFunctor : public WormFunctor {
public:
    Vector3 position(float t) override { return at(t); }
    static Vector3 at(float t) { return Vector3(2.0f * std::cos(t), 0.1f * t, 2.0f * std::sin(t)); }
    // The direction of travel (towards the head).
    static Vector3 forward(float t) { return Vector3(-2.0f * std::sin(t), 0.1f, 2.0f * std::cos(t)).normalized(); }
};

// Appends every path time the worm samples, in call order, and moves along +x like LineFunctor so
// the geometry stays simple. It does not own the vector, which must outlive the worm.
class RecordingFunctor : public WormFunctor {
public:
    explicit RecordingFunctor(std::vector<float>* times) : times_(times) {}
    Vector3 position(float t) override
    {
        times_->push_back(t);
        return Vector3(t, 0.0f, 0.0f);
    }

private:
    std::vector<float>* times_;
};

// Every setting precedes init, as in each test here, because init sizes both meshes' buffers from
// the settings and maxLength.
Ref<Worm> makeWorm(float maxLength, std::unique_ptr<WormFunctor> functor = std::make_unique<LineFunctor>())
{
    Ref<Worm> worm = makeRef<Worm>();
    worm->setFunctor(std::move(functor));
    worm->init(maxLength);
    return worm;
}

// True only when no component is NaN or infinite; used to check that vertex positions and normals
// stay finite.
bool finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

TEST_F(WormTest, InitSizesBothMeshesForTheLongestWorm)
{
    Ref<Worm> worm = makeWorm(10.0f);
    // maxLength 10 at the default 4 segments per unit gives 40.
    EXPECT_EQ(worm->maxSegments(), 40);
    EXPECT_EQ(worm->current(), 0);
    // One profile point per ring vertex.
    ASSERT_EQ(worm->profile().size(), 8u);
    ASSERT_TRUE(worm->mesh(0) && worm->mesh(1));
    // Two separate meshes, between which update alternates (see current()).
    EXPECT_NE(worm->mesh(0).get(), worm->mesh(1).get());
    for (int i = 0; i < 2; ++i) {
        const Mesh& mesh = *worm->mesh(i);
        // Holds maxSegments + 2 rings of 8 vertices plus 2 more vertices, at 32 bytes each: 8 × 42
        // + 2 = 338 vertices, or 10816 bytes.
        EXPECT_EQ(bufferSize(*mesh.vertexBuffer()), (8 * (40 + 2) + 2) * 32);
        // K is 1947 here, which fits in 16 bits, so indices are 2 bytes wide.
        EXPECT_EQ(mesh.indexBuffer()->indexSize(), 2);
        // K = 8 × (40 × 6 + 3) + 3 indices.
        EXPECT_EQ(bufferSize(*mesh.indexBuffer()), (8 * (40 * 6 + 3) + 3) * 2);
        EXPECT_EQ(mesh.vertexBuffer()->stride(), 32);
        ASSERT_EQ(mesh.vertexBuffer()->attributeCount(), 3);
        EXPECT_EQ(mesh.vertexBuffer()->attribute(2).semantic, VertexSemantic::TexCoord);
        // Texture coordinates fill the last 8 bytes of the 32-byte stride.
        EXPECT_EQ(mesh.vertexBuffer()->attribute(2).offset, 24);
        ASSERT_EQ(mesh.binCount(), 1);
        // Nothing is drawn until the first update.
        EXPECT_EQ(mesh.bin(0).count, 0u);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(WormTest, RingAndIndexCountsForGivenLengths)
{
    struct Case {
        float length;
        uint32_t indices, endVertex;
    };
    // Defaults: 8 ring vertices, 4 rings per unit; maxLength 10 (40 rings).
    const Case cases[] = {
        {0.4f, 0, 0},                  // one ring: nothing drawn
        {0.5f, 96, 34},                // two rings: 16 band + 2 × 8 cap triangles
        {3.0f, 6 * 8 * 12, 8 * 14 + 2},
        {10.0f, 6 * 8 * 40, 8 * 42 + 2},
        {25.0f, 6 * 8 * 40, 8 * 42 + 2}, // clamped to maxLength
    };
    // Rings are length × 4, capped at maxSegments. Indices are 6 × 8 × rings and the highest
    // vertex is 8 × (rings + 2) + 2; for 3.0 that is 12 rings, 576 indices and vertex 114.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Ref<Worm> worm = makeWorm(10.0f);
        worm->update(c.length, 12.0f);
        const MeshBin& bin = worm->currentMesh()->bin(0);
        EXPECT_EQ(bin.first, 0u);
        EXPECT_EQ(bin.count, c.indices);
        // The reserved range equals the drawn count exactly.
        EXPECT_EQ(bin.reserved, c.indices);
        EXPECT_EQ(bin.minVertex, 0u);
        EXPECT_EQ(bin.maxVertex, c.endVertex);
        EXPECT_EQ(bin.primitive, static_cast<uint32_t>(PrimitiveType::Triangles));
        // A drawn frame moves current to mesh 1; an empty frame leaves mesh 0 current.
        EXPECT_EQ(worm->current(), c.indices ? 1 : 0);
    }
}

TEST_F(WormTest, BuffersHoldTheTubeAndTheIndexScheme)
{
    Ref<Worm> worm = makeWorm(10.0f);
    // Two rings (0.5 × 4) with the head at t = 3, giving the 96 indices and 34 vertices read back
    // below.
    worm->update(0.5f, 3.0f);
    const Mesh& mesh = *worm->currentMesh();
    std::vector<uint16_t> indices = readBuffer<uint16_t>(*mesh.indexBuffer(), 96);
    // The first quad of the first band joins ring 0 vertices 0 and 1 to ring 1 vertices 9 and 8,
    // split into two triangles.
    EXPECT_EQ((std::vector<uint16_t>(indices.begin(), indices.begin() + 6)), (std::vector<uint16_t>{0, 1, 9, 0, 9, 8}));
    // The 48 band indices (8 quads × 6) come first. Index 48 starts one cap's 24 indices and index
    // 72 starts the other cap's.
    EXPECT_EQ((std::vector<uint16_t>(indices.begin() + 48, indices.begin() + 51)), (std::vector<uint16_t>{24, 23, 16}));
    EXPECT_EQ((std::vector<uint16_t>(indices.begin() + 72, indices.begin() + 75)), (std::vector<uint16_t>{33, 25, 26}));
    std::vector<SurfaceVertex> vertices = readBuffer<SurfaceVertex>(*mesh.vertexBuffer(), 34);
    // Ring 0 at the head (x = 3), ring 1 one step (0.25) back.
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(vertices[i].position.x, 3.0f, 1e-5f);
        EXPECT_NEAR(vertices[8 + i].position.x, 2.75f, 1e-5f);
    }
    for (const SurfaceVertex& v : vertices)
        EXPECT_TRUE(finite(v.position) && finite(v.normal));
}

TEST_F(WormTest, SeamsTextureAndTheAlternatingMeshes)
{
    Ref<Worm> worm = makeRef<Worm>();
    worm->setFunctor(std::make_unique<HelixFunctor>());
    worm->uScale = 2.0f;
    worm->vScale = 6.0f;
    worm->init(4.0f); // 16 rings at most
    worm->update(2.0f, 5.0f); // 8 rings
    ASSERT_EQ(worm->current(), 1);
    // r ring vertices and n rings; the read count r × (n + 2) + 2 follows the buffer layout from
    // the first test.
    const int r = 8, n = 8;
    std::vector<SurfaceVertex> v = readBuffer<SurfaceVertex>(*worm->currentMesh()->vertexBuffer(), r * (n + 2) + 2);
    for (int f = 0; f < n; ++f) {
        const SurfaceVertex* ring = &v[f * r];
        // At the seam the last vertex of each ring repeats the first in position and normal, with
        // u = 0 at the first and u = uScale at the copy, so the texture wraps without a jump.
        EXPECT_NEAR((ring[0].position - ring[r - 1].position).length(), 0.0f, 1e-5f);
        EXPECT_EQ(ring[0].normal, ring[r - 1].normal);
        EXPECT_EQ(ring[0].u, 0.0f);
        EXPECT_FLOAT_EQ(ring[r - 1].u, 2.0f);
        // v runs from the head: F × vScale / (maxSegments - 1).
        EXPECT_FLOAT_EQ(ring[3].v, f * (6.0f / 15.0f));
    }
    EXPECT_EQ(v[0].v, 0.0f);
    // The last ring sits at v = 2.8, well short of vScale 6.
    EXPECT_FLOAT_EQ(v[(n - 1) * r].v, 7.0f * 6.0f / 15.0f) << "a short worm shows part of the v range";

    // Each drawn update switches mesh, 1 → 0 → 1; the update at 5.1 filled mesh 0 with 6 × 8 × 8 =
    // 384 indices.
    worm->update(2.0f, 5.1f);
    EXPECT_EQ(worm->current(), 0);
    worm->update(2.0f, 5.2f);
    EXPECT_EQ(worm->current(), 1);
    const uint32_t drawn = worm->mesh(0)->bin(0).count;
    EXPECT_EQ(drawn, 6u * r * n);
    // Too short: the current mesh's range is emptied and meshes stay.
    worm->update(0.3f, 5.3f);
    EXPECT_EQ(worm->current(), 1);
    EXPECT_EQ(worm->mesh(1)->bin(0).count, 0u);
    EXPECT_EQ(worm->mesh(0)->bin(0).count, drawn);
}

TEST_F(WormTest, PathTimesRunBackFromTheHead)
{
    std::vector<float> times;
    Ref<Worm> worm = makeWorm(8.0f, std::make_unique<RecordingFunctor>(&times));
    worm->update(1.0f, 10.0f); // 4 rings, step 0.25
    ASSERT_FALSE(times.empty());
    // The last four samples are the rings, head first, each 0.25 earlier than the one before.
    std::vector<float> rings(times.end() - 4, times.end());
    EXPECT_EQ(rings, (std::vector<float>{10.0f, 9.75f, 9.5f, 9.25f}));
    // Any other samples reuse those four times, so the path is never sampled between the rings or
    // beyond them.
    for (float t : times)
        EXPECT_TRUE(t == 10.0f || t == 9.75f || t == 9.5f || t == 9.25f) << t;
}

TEST_F(WormTest, IndexWidthAtTheSixteenBitBoundary)
{
    // K = r (6 M + 3) + 3 is a multiple of 3: 65535 is the largest
    // capacity with 16-bit indices and 65538 the next one possible.
    struct Case {
        int ringVertices;
        float maxLength;
        int32_t indexSize;
    };
    // With segmentsPerUnit 1, maxSegments equals maxLength. r = 4 and M = 2730 give K = 4 × 16383
    // + 3 = 65535, still 2-byte; r = 5 and M = 2184 give K = 5 × 13107 + 3 = 65538, so indices
    // become 4-byte.
    const Case cases[] = {{4, 2730.0f, 2}, {5, 2184.0f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indexSize);
        Ref<Worm> worm = makeRef<Worm>();
        worm->setFunctor(std::make_unique<LineFunctor>());
        worm->ringVertices = c.ringVertices;
        worm->segmentsPerUnit = 1;
        worm->init(c.maxLength);
        const Mesh& mesh = *worm->mesh(0);
        EXPECT_EQ(mesh.indexBuffer()->indexSize(), c.indexSize);
        const int k = c.ringVertices * (static_cast<int>(c.maxLength) * 6 + 3) + 3;
        EXPECT_EQ(k, c.indexSize == 2 ? 65535 : 65538);
        EXPECT_EQ(bufferSize(*mesh.indexBuffer()), k * c.indexSize);

        // Three rings give 6 × r × 3 indices. Both widths are widened to 32 bits so one set of
        // checks covers them.
        worm->update(3.0f, 10.0f);
        const Mesh& drawn = *worm->currentMesh();
        const int count = 6 * c.ringVertices * 3;
        ASSERT_EQ(drawn.bin(0).count, static_cast<uint32_t>(count));
        std::vector<uint32_t> wide;
        if (c.indexSize == 4) {
            wide = readBuffer<uint32_t>(*drawn.indexBuffer(), count);
        } else {
            for (uint16_t i : readBuffer<uint16_t>(*drawn.indexBuffer(), count))
                wide.push_back(i);
        }
        EXPECT_EQ(wide[0], 0u);
        // The first triangle is 0, 1, r + 1, matching 0, 1, 9 in the 8-vertex layout.
        EXPECT_EQ(wide[2], static_cast<uint32_t>(c.ringVertices + 1));
        // The last index is 4r + 1: 17 for r = 4, 21 for r = 5.
        EXPECT_EQ(wide.back(), static_cast<uint32_t>(3 * c.ringVertices + c.ringVertices + 1));
    }
}

TEST_F(WormTest, DegeneratePathsGiveFiniteGeometry)
{
    class Still : public WormFunctor {
    public:
        // Never moves, so every ring sits on one point and the path gives no direction of travel.
        Vector3 position(float) override { return Vector3(1.0f, 2.0f, 3.0f); }
    };
    class Stepped : public WormFunctor {
    public:
        // Stands still for a while, then moves straight up through the origin.
        Vector3 position(float t) override { return Vector3(0.0f, std::floor(t), 0.0f); }
    };
    std::vector<std::unique_ptr<WormFunctor>> functors;
    functors.push_back(std::make_unique<Still>());
    functors.push_back(std::make_unique<Stepped>());
    for (auto& functor : functors) {
        Ref<Worm> worm = makeWorm(8.0f, std::move(functor));
        // 16 rings from t = 2 back to -1.75; for Stepped, floor repeats each point over several
        // rings and then jumps by a whole unit.
        worm->update(4.0f, 2.0f);
        const Mesh& mesh = *worm->currentMesh();
        ASSERT_GT(mesh.bin(0).count, 0u);
        // Reads up to maxVertex, the vertices this draw can use.
        for (const SurfaceVertex& v : readBuffer<SurfaceVertex>(*mesh.vertexBuffer(), mesh.bin(0).maxVertex)) {
            EXPECT_TRUE(finite(v.position));
            EXPECT_TRUE(finite(v.normal));
        }
    }
}

TEST_F(WormTest, NoPointerFromGLSkipsTheFrame)
{
    Ref<Worm> worm = makeWorm(8.0f);
    {
        // Only the first update runs while failing is alive.
        FailingMapBuffer failing;
        worm->update(4.0f, 5.0f);
    }
    EXPECT_EQ(worm->currentMesh()->bin(0).count, 0u) << "nothing half-written is drawn";
    // After the failed frame the array buffer binding is back to 0 and no GL error is left.
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Once the failure is gone, the same update draws all 16 rings: 6 × 8 × 16 = 768 indices.
    worm->update(4.0f, 5.0f);
    EXPECT_EQ(worm->currentMesh()->bin(0).count, 6u * 8 * 16);
}

namespace {

// Colour: the normal as RGB; alpha: Lambert lighting with ambient 0.2,
// so every pixel the worm covers has alpha of at least 0.2.
const char* const kNormalVertexShader = R"(#version 150 compatibility
in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;
out vec3 normal;
void main()
{
    normal = NORMAL;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(POSITION, 1.0);
}
)";
// In 8 bits the 0.2 ambient floor is 51; covered() and the check of at least 50 below both rely on
// it.
const char* const kNormalFragmentShader = R"(#version 150 compatibility
uniform vec3 light;
in vec3 normal;
void main()
{
    vec3 n = normalize(normal);
    gl_FragColor = vec4(n * 0.5 + 0.5, 0.2 + 0.8 * max(dot(n, light), 0.0));
}
)";

// A view from eye looking at target, as a row-major matrix.
Matrix4 lookAt(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    // The rows are right (s), up (u) and backward (-f), each paired with the eye's offset along
    // it, so the eye maps to the origin looking down -z.
    Vector3 f = (target - eye).normalized();
    Vector3 s = f.cross(up).normalized();
    Vector3 u = s.cross(f);
    return Matrix4(s.x, s.y, s.z, -s.dot(eye), u.x, u.y, u.z, -u.dot(eye), -f.x, -f.y, -f.z, f.dot(eye), 0, 0, 0, 1);
}

// Holds the shader, device and offscreen target used to draw one worm per render. render can be
// called repeatedly, since each call starts from reset device state and returns to it.
struct WormPicture {
    Ref<Program> program;
    Ref<Device> device;
    OffscreenTarget target{128};

    WormPicture()
    {
        program = linkProgram(kNormalVertexShader, kNormalFragmentShader);
        device = makeRef<Device>();
        device->resetState();
    }

    // The light uniform is set after useProgram because glUniform writes to the program in use.
    void render(const Worm& worm, const Matrix4& projection, const Matrix4& view)
    {
        target.begin(*device);
        DepthStencilState depth;
        depth.depthTest = true;
        device->applyDepthStencilState(depth);
        device->applyRasterState(RasterState()); // back faces culled
        device->setProjectionMatrix(projection);
        device->setModelViewMatrix(view);
        device->useProgram(program);
        Vector3 light = Vector3(0.3f, 1.0f, 0.5f).normalized();
        glUniform3f(program->findUniform("light")->location, light.x, light.y, light.z);
        worm.drawCurrentMesh(*device);
        // Device state goes back to its reset values before the target ends, which is the state
        // the next render starts from.
        device->resetState();
        target.end(*device);
    }

    // A pixel counts as covered when its alpha is non-zero.
    bool covered(int x, int y) const { return target.pixel(x, y)[3] > 0; }
    Vector3 normalAt(int x, int y) const
    {
        const uint8_t* p = target.pixel(x, y);
        // Undoes n × 0.5 + 0.5: byte 255 gives 1 and byte 0 gives -1.
        return Vector3(p[0] / 127.5f - 1.0f, p[1] / 127.5f - 1.0f, p[2] / 127.5f - 1.0f);
    }
};

} // namespace

// A worm along a helix, from above: one lit tube without cracks, and each
// cap, seen end on, a closed disc facing the viewer.
TEST_F(WormTest, HelixPictureIsALitTubeWithClosedCapsAndNoCracks)
{
    Ref<Worm> worm = makeRef<Worm>();
    worm->setFunctor(std::make_unique<HelixFunctor>());
    worm->profileScale = 0.3f;
    worm->ringVertices = 12;
    worm->segmentsPerUnit = 8;
    // At 8 segments per unit, init(8) allows 64 rings and update(5, 5) draws 40 of them, so 6 × 12
    // × 40 = 2880 indices.
    worm->init(8.0f);
    worm->update(5.0f, 5.0f); // the body covers t from 0 to 5 (about 286°)
    ASSERT_EQ(worm->currentMesh()->bin(0).count, 6u * 12 * 40);

    WormPicture picture;
    ASSERT_TRUE(picture.program);
    ASSERT_TRUE(picture.target.ok());
    const int size = picture.target.size();

    // From above: pixel (x, y) sees world x = -3 + 6 (x + 0.5) / size and
    // z = 3 - 6 (y + 0.5) / size.
    picture.render(*worm, Matrix4::orthographic(-3, 3, -3, 3, 0.1f, 30.0f),
                   lookAt(Vector3(0, 10, 0), Vector3(0, 0, 0), Vector3(0, 0, -1)));
    picture.target.save("worm_helix_top");
    // Inverts the mapping above: world (2, 0) lands at x = floor(5/6 × size), y = floor(size / 2).
    auto pixelOf = [&](float wx, float wz, int& x, int& y) {
        x = static_cast<int>(std::floor((wx + 3.0f) / 6.0f * size));
        y = static_cast<int>(std::floor((3.0f - wz) / 6.0f * size));
    };
    int coveredPixels = 0;
    int lowest = 255, highest = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (picture.covered(x, y)) {
                ++coveredPixels;
                int light = picture.target.pixel(x, y)[3];
                // At least 50, which is the ambient floor of 51 allowing for rounding.
                EXPECT_GE(light, 50);
                lowest = std::min(lowest, light);
                highest = std::max(highest, light);
            }
    EXPECT_GT(coveredPixels, 500);
    EXPECT_GT(highest - lowest, 100) << "the light falls off round the tube";

    // Along rays from the axis, inside the body's arc the tube is one
    // unbroken run of pixels about radius 2; outside it nothing.
    for (int k = 0; k < 72; ++k) {
        // 72 rays, 5° apart in the xz-plane. The helix places t at (2 cos t, 2 sin t) in x and z,
        // so a ray's angle is the t where the body crosses it. The range 0.4 to 4.6 lies inside
        // the drawn body; 5.4 to 6.0 lies past the head at t = 5 and its cap.
        float angle = k * 6.2831855f / 72.0f;
        bool body = angle > 0.4f && angle < 4.6f;
        bool gap = angle > 5.4f && angle < 6.0f;
        if (!body && !gap)
            continue;
        SCOPED_TRACE(angle);
        int runs = 0, first = -1, last = -1;
        bool inside = false;
        // Steps outward in 0.01 increments to radius 3, stopping at the image edge; each change
        // from uncovered to covered starts a new run.
        for (int step = 0; step < 300; ++step) {
            float radius = step * 0.01f;
            int x, y;
            pixelOf(radius * std::cos(angle), radius * std::sin(angle), x, y);
            if (x < 0 || y < 0 || x >= size || y >= size)
                break;
            bool c = picture.covered(x, y);
            if (c && !inside) {
                ++runs;
                if (first < 0)
                    first = step;
            }
            if (c)
                last = step;
            inside = c;
        }
        if (gap) {
            EXPECT_EQ(runs, 0);
            continue;
        }
        EXPECT_EQ(runs, 1);
        // Expects a single run that reaches inside 1.9 and past 2.1 but is under 0.7 wide: the
        // tube around the radius-2 centre line, with no crack splitting it.
        EXPECT_LT(first * 0.01f, 1.9f);
        EXPECT_GT(last * 0.01f, 2.1f);
        EXPECT_LT((last - first) * 0.01f, 0.7f);
    }

    // Each cap end on, with back faces culled: a closed disc facing the
    // viewer, its normal the direction the viewer looks from.
    struct End {
        const char* name;
        float t;
        Vector3 outwards;
    };
    // The head is viewed along its direction of travel; the tail is viewed from behind, against
    // it.
    const End ends[] = {{"worm_helix_head", 5.0f, HelixFunctor::forward(5.0f)},
                        {"worm_helix_tail", 0.0f, -HelixFunctor::forward(0.0f)}};
    for (const End& end : ends) {
        SCOPED_TRACE(end.name);
        Vector3 at = HelixFunctor::at(end.t);
        // The eye sits 3 units outside the end and looks back at it through a 1 × 1 view, so pixel
        // offsets from the image centre are world units.
        picture.render(*worm, Matrix4::orthographic(-0.5f, 0.5f, -0.5f, 0.5f, 0.1f, 30.0f),
                       lookAt(at + end.outwards * 3.0f, at, Vector3(0, 1, 0)));
        picture.target.save(end.name);
        int disc = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                float dx = (x + 0.5f) / size - 0.5f, dy = (y + 0.5f) / size - 0.5f;
                // Only the disc within 0.15 of the image centre is checked.
                if (std::sqrt(dx * dx + dy * dy) > 0.15f)
                    continue;
                ++disc;
                ASSERT_TRUE(picture.covered(x, y)) << x << ", " << y;
                // The normal must lie within about 14° of the view direction, showing the cap
                // itself faces the viewer.
                EXPECT_GT(picture.normalAt(x, y).dot(end.outwards), 0.97f) << x << ", " << y;
            }
        }
        // Guards against a target so small that the loop checks almost nothing.
        EXPECT_GT(disc, 1000);
    }
}
