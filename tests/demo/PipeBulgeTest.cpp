// The pipes' vertex stage ("deferred_geometry_pipes.vs") run for real: its
// swollen positions are read back through transform feedback and checked
// against the pipe's rings and caps, and a close-up of a pipe end with the
// bulge resting on it is rendered to <build>/pictures/pipe_end_bulge.png.

#include "effects/Pipe.h"
#include "gpu/Device.h"
#include "image/PngWriter.h"
#include "loaders/ShaderLoader.h"
#include "support/GLTestContext.h"
#include "support/OffscreenTarget.h"
#include "support/ShaderFixture.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

using namespace corvane;
using namespace orvo;
using namespace orvo::test;

namespace {

namespace fs = std::filesystem;

constexpr int kRing = 8;
constexpr float kRadius = 0.03125f;

// A gentle arc in the x-y plane, one unit long.
class ArcFunctor : public PipeFunctor {
public:
    Vector3 position(float t) override { return Vector3(t, 0.25f * t * t, 0.1f * t); }
};

Ref<Shader> pipesVertexStage()
{
    ShaderLoader loader;
    loader.setIncludeDirectory("content/shaders/");
    return loader.loadFromFile("content/shaders/deferred_geometry_pipes.vs", ShaderKind::Vertex);
}

struct PipeVertices {
    std::vector<Vector3> in, out;
};

// Runs the vertex stage over every vertex of the mesh with the given
// "Bulge" and the identity model-view, so viewPosition is the swollen
// object-space position.
PipeVertices swell(const Mesh& mesh, const float bulge[4])
{
    PipeVertices v;
    Ref<Shader> vs = pipesVertexStage();
    if (!vs || !vs->compile())
        return v;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs->handle());
    const char* varyings[] = {"viewPosition"};
    glTransformFeedbackVaryings(program, 1, varyings, GL_INTERLEAVED_ATTRIBS);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(program);
        return v;
    }

    VertexBuffer& vb = *mesh.vertexBuffer();
    const int count = bufferSize(vb) / vb.stride();
    const std::vector<float> raw = readBuffer<float>(vb, static_cast<size_t>(count) * 8);
    for (int i = 0; i < count; ++i)
        v.in.push_back({raw[i * 8], raw[i * 8 + 1], raw[i * 8 + 2]});

    glUseProgram(program);
    glUniform4fv(glGetUniformLocation(program, "Bulge"), 1, bulge);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    vb.bind();
    const char* names[3] = {"POSITION", "NORMAL", "TEXCOORD"};
    const int sizes[3] = {3, 3, 2};
    std::vector<GLint> enabled;
    for (int a = 0; a < 3; ++a) {
        const GLint location = glGetAttribLocation(program, names[a]);
        if (location < 0)
            continue;
        glVertexAttribPointer(static_cast<GLuint>(location), sizes[a], GL_FLOAT, GL_FALSE, vb.stride(),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(a * 12)));
        glEnableVertexAttribArray(static_cast<GLuint>(location));
        enabled.push_back(location);
    }
    GLuint feedback = 0;
    glGenBuffers(1, &feedback);
    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, feedback);
    glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, count * 12, nullptr, GL_STATIC_READ);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, feedback);
    glEnable(GL_RASTERIZER_DISCARD);
    glBeginTransformFeedback(GL_POINTS);
    glDrawArrays(GL_POINTS, 0, count);
    glEndTransformFeedback();
    glDisable(GL_RASTERIZER_DISCARD);
    std::vector<float> out(static_cast<size_t>(count) * 3);
    glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, count * 12, out.data());
    for (int i = 0; i < count; ++i)
        v.out.push_back({out[i * 3], out[i * 3 + 1], out[i * 3 + 2]});

    for (GLint location : enabled)
        glDisableVertexAttribArray(static_cast<GLuint>(location));
    vb.unbind();
    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, 0);
    glDeleteBuffers(1, &feedback);
    glUseProgram(0);
    glDeleteProgram(program);
    return v;
}

class PipeBulgeTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        pipe = makeRef<Pipe>();
        pipe->profileScale = kRadius;
        pipe->ringVertices = kRing;
        pipe->segmentsPerUnit = 32;
        pipe->uScale = 0.25f;
        pipe->vScale = 32.0f;
        mesh = pipe->build(arc, 0.0f, 1.0f);
        rings = 32;
    }

    ArcFunctor arc;
    Ref<Pipe> pipe;
    Ref<Mesh> mesh;
    int rings = 0;
};

float distance(const Vector3& a, const Vector3& b) { return (a - b).length(); }

Vector3 centroid(const std::vector<Vector3>& points, int first, int count)
{
    Vector3 sum;
    for (int i = 0; i < count; ++i)
        sum = sum + points[static_cast<size_t>(first + i)];
    return sum / static_cast<float>(count);
}

TEST_F(PipeBulgeTest, CapsMoveWithTheirRingsAndTheBulgeStaysAPipeBulge)
{
    ASSERT_TRUE(mesh);
    const Vector3 start = arc.position(0.0f), middle = arc.position(0.5f), end = arc.position(1.0f);
    struct Case {
        const char* what;
        Vector3 at;
        float size;
    };
    const Case cases[] = {
        {"resting at the start", start, 0.5f},
        {"resting at the end", end, 0.5f},
        {"half way", middle, 0.5f},
        {"a small bulge half way", middle, 0.1f},
        {"size 0: no bulge anywhere", start, 0.0f},
    };
    for (const Case& c : cases) {
        const float bulge[4] = {c.at.x, c.at.y, c.at.z, c.size};
        const PipeVertices v = swell(*mesh, bulge);
        ASSERT_EQ(v.out.size(), static_cast<size_t>(kRing * (rings + 2) + 2)) << c.what;

        // Every cap vertex sits where the ring vertex it was copied from
        // went: the cap stays on the end of the pipe.
        const int body = kRing * rings;
        for (int i = body; i < static_cast<int>(v.in.size()); ++i) {
            if (i == body + kRing || i == body + 2 * kRing + 1)
                continue; // the caps' centres
            const auto twin = std::find_if(v.in.begin(), v.in.begin() + body,
                                           [&](const Vector3& p) { return distance(p, v.in[i]) < 1e-6f; });
            ASSERT_NE(twin, v.in.begin() + body) << c.what << ": cap vertex " << i;
            EXPECT_LT(distance(v.out[i], v.out[static_cast<size_t>(twin - v.in.begin())]), 1e-5f)
                << c.what << ": cap vertex " << i << " left its ring";
        }
        // The caps' centres stay in the middle of their rings.
        for (int cap : {0, 1}) {
            const int first = body + cap * (kRing + 1);
            const Vector3 ringCentre = centroid(v.out, first, kRing);
            EXPECT_LT(distance(v.out[static_cast<size_t>(first + kRing)], ringCentre), 0.25f * kRadius)
                << c.what << ": cap " << cap;
        }

        // How far the wall moved away from the axis, as a multiple of the radius.
        float widest = 0.0f;
        for (int ring = 0; ring < rings; ++ring) {
            const Vector3 axisIn = centroid(v.in, ring * kRing, kRing);
            const Vector3 axisOut = centroid(v.out, ring * kRing, kRing);
            for (int k = 0; k < kRing; ++k) {
                const size_t i = static_cast<size_t>(ring * kRing + k);
                widest = std::max(widest, distance(v.out[i], axisOut) / distance(v.in[i], axisIn));
            }
        }
        if (c.size == 0.0f) {
            for (size_t i = 0; i < v.in.size(); ++i)
                EXPECT_LT(distance(v.in[i], v.out[i]), 1e-6f) << c.what << ": vertex " << i;
        } else {
            EXPECT_GT(widest, 1.3f) << c.what << ": a visible bulge";
            EXPECT_LT(widest, 2.2f) << c.what << ": a bulge of the pipe, not a balloon";
        }
    }
}

// A view matrix from the eye towards a point, +y up.
Matrix4 lookAt(const Vector3& eye, const Vector3& target)
{
    const Vector3 f = (target - eye).normalized();
    const Vector3 r = f.cross(Vector3(0.0f, 1.0f, 0.0f)).normalized();
    const Vector3 u = r.cross(f);
    return Matrix4(r.x, r.y, r.z, -r.dot(eye), u.x, u.y, u.z, -u.dot(eye), -f.x, -f.y, -f.z, f.dot(eye),
                   0.0f, 0.0f, 0.0f, 1.0f);
}

TEST_F(PipeBulgeTest, CloseUpOfAPipeEndWithTheBulgeOnIt)
{
    ASSERT_TRUE(mesh);
    Ref<Shader> vs = pipesVertexStage();
    ASSERT_TRUE(vs);
    Ref<Program> program = makeRef<Program>();
    program->setVertexShader(vs);
    program->setFragmentShader(makeShader(ShaderKind::Fragment, R"(#version 150 compatibility
in vec3 viewPosition;
in vec3 viewNormal;
in float swelling;
void main()
{
    vec3 n = normalize(viewNormal);
    if (!gl_FrontFacing)
        n = -n;
    float light = 0.25 + 0.75 * max(dot(n, normalize(vec3(0.4, 0.7, 0.6))), 0.0);
    gl_FragColor = vec4(light * mix(vec3(0.55, 0.65, 0.8), vec3(1.0, 0.6, 0.3), swelling), 1.0);
}
)"));
    ASSERT_TRUE(program->link());

    const fs::path dir = fs::path(ORVO_BIN_DIR).parent_path() / "pictures";
    fs::create_directories(dir);
    const Vector3 start = arc.position(0.0f);
    // The same end seen from 0.27 units (the wall fills the frame) and from
    // 1 unit (the whole bulge and the pipe behind it), the bulge resting on
    // the end as the electric chair's do before their first run.
    // A third view shows the bulge on its way, half along the pipe.
    struct View {
        const char* name;
        float distance;
        float bulgeAt;
    };
    for (const View& view : {View{"close", 1.0f, 0.0f}, View{"wide", 3.7f, 0.0f}, View{"travelling", 3.7f, 0.3f}}) {
        OffscreenTarget target(512);
        ASSERT_TRUE(target.ok());
        Ref<Device> device = makeRef<Device>();
        target.begin(*device);
        RasterState twoSided;
        twoSided.cullEnabled = false;
        device->applyRasterState(twoSided);
        DepthStencilState depth;
        depth.depthTest = true;
        device->applyDepthStencilState(depth);
        device->setProjectionMatrix(Matrix4::perspective(40.0f, 1.0f, 0.01f, 10.0f));
        const Vector3 eye = start + Vector3(-0.2f, 0.08f, 0.16f) * view.distance;
        device->setModelViewMatrix(lookAt(eye, start + Vector3(0.03f, 0.0f, 0.0f) * view.distance));
        device->useProgram(program);
        const ShaderVariable* bulge = program->findUniform("Bulge");
        ASSERT_TRUE(bulge);
        const Vector3 at = arc.position(view.bulgeAt);
        glUniform4f(bulge->location, at.x, at.y, at.z, 0.5f);
        device->bindVertexBuffer(mesh->vertexBuffer());
        device->bindIndexBuffer(mesh->indexBuffer());
        const MeshBin& bin = mesh->bins()[0];
        glDrawRangeElements(GL_TRIANGLES, bin.minVertex, bin.maxVertex, static_cast<GLsizei>(bin.count),
                            device->indexType(), nullptr);
        device->resetState();
        target.end(*device);

        std::vector<uint8_t> pixels;
        for (int y = 0; y < 512; ++y)
            pixels.insert(pixels.end(), target.pixel(0, y), target.pixel(0, y) + 512 * 4);
        const std::string file = std::string("pipe_end_bulge_") + view.name + ".png";
        EXPECT_TRUE(writePng((dir / file).string(), 512, 512, 4, pixels.data(), true));

        // The end is closed: around the middle of the picture, where the
        // cap faces the camera, every pixel shows pipe, not the background.
        int background = 0;
        for (int y = 246; y < 266; ++y)
            for (int x = 246; x < 266; ++x)
                if (target.pixel(x, y)[3] == 0)
                    ++background;
        if (view.bulgeAt == 0.0f) {
            EXPECT_EQ(background, 0) << view.name;
        }
    }
}

} // namespace
