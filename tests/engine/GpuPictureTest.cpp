/*
 * Draws two points through a vertex, geometry and fragment program into an off-screen 32×32
 * texture, then reads the texture back to check pixel colours. The vertex stage applies the matrix
 * set on the device, the geometry stage grows each point into a four-vertex strip carrying uv
 * corners, and the fragment stage multiplies the sampled "pattern" texel by the single "tint"
 * texel. The draw is issued by hand from the mesh's one bin between two resetState calls, and the
 * texture is read only after that.
 */
#include "gpu/Device.h"
#include "gpu/Mesh.h"
#include "support/GLTestContext.h"
#include "support/ShaderFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace corvane;
using namespace orvo::test;

namespace {

class GpuPictureTest : public GLTest {};

// Points become textured squares in the geometry stage; the colour is the
// "pattern" texel under the square's corner times the "tint" texture.
const char* const kVertexShader = R"(#version 150 compatibility
in vec3 POSITION;
void main() { gl_Position = gl_ModelViewProjectionMatrix * vec4(POSITION, 1.0); }
)";
// Corners for i = 0..3 are (0,0), (1,0), (0,1), (1,1), the order a triangle strip needs for two
// triangles; each moves the point by ±halfSize in x and y, and setGeometryMaxVertices(4) must
// cover these four emits.
const char* const kGeometryShader = R"(#version 150 compatibility
uniform float halfSize;
out vec2 uv;
void main()
{
    for (int i = 0; i < 4; ++i) {
        vec2 corner = vec2(float(i & 1), float(i >> 1));
        uv = corner;
        gl_Position = gl_in[0].gl_Position + vec4((corner * 2.0 - 1.0) * halfSize, 0.0, 0.0);
        EmitVertex();
    }
    EndPrimitive();
}
)";
const char* const kFragmentShader = R"(#version 150 compatibility
uniform sampler2D pattern;
uniform sampler2D tint;
in vec2 uv;
void main() { gl_FragColor = texture2D(pattern, uv) * texture2D(tint, vec2(0.5)); }
)";

struct Rgba {
    int r, g, b, a;
};

// Nearest filtering with edge clamping gives each fragment exactly one texel, so each quarter of a
// square comes out flat, and uv values of 0 or 1 do not wrap to the opposite edge.
Ref<Texture2D> makeTexture(int width, int height, const std::vector<uint8_t>& rgba)
{
    Ref<Texture2D> t = makeRef<Texture2D>();
    t->create(width, height, TextureFormat::RGBA);
    t->bind();
    t->upload(rgba.data());
    SamplerParams p = t->samplerParams();
    p.minFilter = p.magFilter = TextureFilter::Nearest;
    p.wrapS = p.wrapT = TextureWrap::ClampToEdge;
    t->setSamplerParams(p);
    t->unbind();
    return t;
}

TEST_F(GpuPictureTest, PointsExpandedByTheGeometryStageShowTheSampledTextures)
{
    const int size = 32;
    Ref<Texture2D> target = makeRef<Texture2D>();
    target->create(size, size, TextureFormat::RGBA);
    Ref<Framebuffer> fb = makeRef<Framebuffer>();
    fb->attach(0, target);
    fb->setSize(size, size);
    ASSERT_TRUE(fb->create());

    Ref<Shader> gs = makeShader(ShaderKind::Geometry, kGeometryShader, "squares.gs");
    gs->setGeometryInput(PrimitiveType::Points);
    gs->setGeometryOutput(PrimitiveType::TriangleStrip);
    gs->setGeometryMaxVertices(4);
    Ref<Program> program = linkProgram(kVertexShader, kFragmentShader, gs);
    ASSERT_TRUE(program);

    // Bottom row red, green; top row blue, white. The tint halves green.
    SamplerSetBuilder builder;
    builder.setProgram(program);
    builder.newSet();
    // The first two texels form GL row 0, the bottom row (red, green), then blue and white. The
    // tint's green of 128 scales a pattern green of 255 to about 128, which is why green and white
    // expect 128.
    ASSERT_TRUE(builder.add("pattern", makeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255,
                                                          0, 0, 255, 255, 255, 255, 255, 255})));
    ASSERT_TRUE(builder.add("tint", makeTexture(1, 1, {255, 128, 255, 255})));

    // Two points; each vertex also carries a colour that the program does not read.
    struct Vertex {
        float position[3];
        uint8_t color[4];
    };
    const Vertex vertices[] = {{{0.25f, 0.25f, 0.0f}, {9, 9, 9, 9}},
                               {{-0.25f, -0.25f, 0.0f}, {9, 9, 9, 9}}};
    Ref<VertexBuffer> vb = makeRef<VertexBuffer>();
    // The stride is 16 bytes: three floats of position at offset 0, then four colour bytes at
    // offset 12.
    vb->setStride(sizeof(Vertex));
    vb->addAttribute(VertexSemantic::Position, 0, 3);
    vb->addAttribute(VertexSemantic::Color, 12, 4);
    vb->generate();
    vb->bind();
    vb->setData(BufferUsage::StaticDraw, sizeof vertices, vertices);
    vb->unbind();
    // The indices list the points in reverse; both are drawn, so the picture does not depend on
    // the order.
    const uint16_t indices[] = {1, 0};
    Ref<IndexBuffer> ib = makeRef<IndexBuffer>();
    ib->generate();
    ib->bind();
    ib->setData(BufferUsage::StaticDraw, sizeof indices, indices);
    ib->unbind();
    Ref<Mesh> mesh = makeRef<Mesh>();
    mesh->setVertexBuffer(vb);
    mesh->setIndexBuffer(ib);
    mesh->setBins({{0, 0, 2, 0, 1, static_cast<uint32_t>(PrimitiveType::Points)}});

    Ref<Device> device = makeRef<Device>();
    device->resetState();
    device->bindFramebuffer(fb);
    // Clearing to opaque black gives untouched pixels the {0, 0, 0, 255} the probes expect.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Points at ±0.25 are scaled to ±0.5 by the model-view matrix.
    device->setModelViewMatrix(Matrix4::scaling({2.0f, 2.0f, 1.0f}));
    device->useProgram(program);
    // glUniform writes to the program in use, so this call must follow useProgram.
    glUniform1f(program->findUniform("halfSize")->location, 0.25f);
    device->bindVertexBuffer(mesh->vertexBuffer());
    device->bindIndexBuffer(mesh->indexBuffer());
    device->bindSamplerSet(builder.set());
    const MeshBin& bin = mesh->bin(0);
    // The offset is in bytes: the first index times the index size, which is 0 for a bin starting
    // at index 0.
    glDrawRangeElements(toGL(static_cast<PrimitiveType>(bin.primitive)), bin.minVertex,
                        bin.maxVertex, static_cast<GLsizei>(bin.count), device->indexType(),
                        reinterpret_cast<const void*>(static_cast<uintptr_t>(
                            bin.first * static_cast<uint32_t>(device->indexSize()))));
    // State is reset and the back buffer bound before reading back, and a GL error raised anywhere
    // in the sequence fails the test here.
    device->resetState();
    device->bindBackBuffer(256, 256);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    std::vector<uint8_t> pixels(size * size * 4);
    target->bind();
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    target->unbind();
    // Texel (x, y) sits at byte (y · 32 + x) · 4, with y = 0 the bottom row.
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &pixels[(y * size + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };

    // Squares cover pixels 4 to 11 (point at −0.5) and 20 to 27 (point at
    // +0.5) on both axes, each split into the four texels of "pattern".
    const Rgba black{0, 0, 0, 255}, red{255, 0, 0, 255}, green{0, 128, 0, 255},
        blue{0, 0, 255, 255}, white{255, 128, 255, 255};
    struct Probe {
        int x, y;
        Rgba expected;
    };
    const Probe probes[] = {
        {4, 4, red},     {7, 7, red},    {8, 4, green},  {11, 7, green}, {4, 8, blue},
        {11, 11, white}, {20, 20, red},  {27, 20, green}, {20, 27, blue}, {27, 27, white},
        {3, 3, black},   {12, 12, black}, {16, 16, black}, {19, 20, black}, {28, 28, black},
        {5, 24, black},  {24, 5, black},
    };
    for (const Probe& probe : probes) {
        const Rgba got = pixel(probe.x, probe.y);
        const Rgba& want = probe.expected;
        // Colour channels may differ by 1 to allow for rounding of the tint product; alpha must
        // match exactly.
        EXPECT_TRUE(std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1
                    && std::abs(got.b - want.b) <= 1 && got.a == want.a)
            << "pixel (" << probe.x << ", " << probe.y << ") is " << got.r << " " << got.g << " "
            << got.b << " " << got.a << ", expected " << want.r << " " << want.g << " " << want.b
            << " " << want.a;
    }
    // Counts pixels with any colour; the two 8×8 squares give 128, so nothing outside them may be
    // lit.
    int lit = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            lit += pixel(x, y).r + pixel(x, y).g + pixel(x, y).b > 0;
    EXPECT_EQ(lit, 2 * 8 * 8) << "exactly the two squares are drawn";
}

} // namespace
