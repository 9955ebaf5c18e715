/*
 * Measures the Device's state caching on one hidden GL context. A counting global operator new
 * lets drawPath report heap allocations per draw. Each pair of blend, depth-stencil and raster
 * records feeds two templates: applyEqual repeats one record, so only the cached comparison runs,
 * and applyChanged alternates the two, so each call reaches GL. resetState measures the per-frame
 * reset.
 */
#include "gpu/Device.h"
#include "support/GLTestContext.h"
#include "support/ShaderFixture.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

// Counts heap allocations, so that the draw-path benchmark can show it makes
// none. Kept out of line so that the compiler does not pair malloc with delete.
namespace {
// Atomic, so allocations made on any thread are counted.
std::atomic<long> allocationCount{0};
}

[[gnu::noinline]] void* operator new(std::size_t size)
{
    ++allocationCount;
    // A zero-size request asks malloc for one byte so that a distinct non-null pointer comes back;
    // failure throws as the standard operator new does.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Both deletes free, matching the malloc in operator new; the sized form ignores its size.
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}

[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

using namespace corvane;

namespace {

// One hidden GL context for all device benchmarks.
Device& device()
{
    // The context is made before the Device, and both live until the program exits.
    static std::unique_ptr<orvo::test::GLTestContext> context;
    static Ref<Device> instance;
    if (!instance) {
        context = std::make_unique<orvo::test::GLTestContext>();
        if (!context->ok())
            std::abort();
        // Every benchmark that calls device() shares this single Device and its cached state.
        instance = makeRef<Device>();
    }
    return *instance;
}

BlendState blendA()
{
    return BlendState::additive();
}

BlendState blendB()
{
    BlendState s = BlendState::multiplicative();
    // Turning off alpha writes makes this record differ from the additive one in its mask as well
    // as its blend.
    s.colorMask[3] = false;
    return s;
}

DepthStencilState depthA()
{
    DepthStencilState s;
    s.depthTest = true;
    s.stencilTest = true;
    return s;
}

DepthStencilState depthB()
{
    // Starts from depthA and then changes the compare function, stencil mask and depth-pass
    // operation.
    DepthStencilState s = depthA();
    s.depthFunc = CompareFunction::LessEqual;
    s.stencilMask = 0x0F;
    s.depthPass = StencilOperation::Replace;
    return s;
}

RasterState rasterA()
{
    return RasterState();
}

RasterState rasterB()
{
    RasterState s;
    s.cullMode = CullMode::Front;
    s.lineWidth = 2.0f;
    s.clampFragmentColor = false;
    return s;
}

// Equal: the same record every time, so only the comparisons run.
// Changed: two records in turn, so every call reaches GL.
template <class State, void (Device::*Apply)(const State&), State (*A)(), State (*B)()>
void applyEqual(benchmark::State& state)
{
    Device& d = device();
    const State a = A();
    (d.*Apply)(a);
    for (auto _ : state)
        (d.*Apply)(a);
}

template <class State, void (Device::*Apply)(const State&), State (*A)(), State (*B)()>
void applyChanged(benchmark::State& state)
{
    Device& d = device();
    const State a = A();
    const State b = B();
    for (auto _ : state) {
        (d.*Apply)(a);
        (d.*Apply)(b);
    }
    // Two applies per iteration are counted as two items.
    state.SetItemsProcessed(state.iterations() * 2);
}

// What a drawable does per draw: program, buffers, textures, state records,
// matrix and a uniform lookup. Reports the heap allocations per draw.
void drawPath(benchmark::State& state)
{
    Device& d = device();
    Ref<Program> program = orvo::test::linkProgram(R"(#version 150 compatibility
in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;
out vec2 uv;
void main()
{
    uv = TEXCOORD;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(POSITION + NORMAL, 1.0);
}
)",
                                                   R"(#version 150 compatibility
uniform sampler2D diffuse;
uniform vec4 tint;
in vec2 uv;
void main() { gl_FragColor = tint * texture2D(diffuse, uv); }
)");
    if (!program) {
        state.SkipWithError("the program does not link");
        return;
    }
    Ref<VertexBuffer> vb = makeRef<VertexBuffer>();
    // 32 bytes per vertex: position at 0 and normal at 12 (3 floats each), then texture
    // coordinates at 24 (2 floats).
    vb->setStride(32);
    vb->addAttribute(VertexSemantic::Position, 0, 3);
    vb->addAttribute(VertexSemantic::Normal, 12, 3);
    vb->addAttribute(VertexSemantic::TexCoord, 24, 2);
    vb->generate();
    Ref<IndexBuffer> ib = makeRef<IndexBuffer>();
    ib->generate();
    Ref<Texture2D> texture = makeRef<Texture2D>();
    texture->create(4, 4, TextureFormat::RGBA);
    SamplerSetBuilder builder;
    builder.setProgram(program);
    builder.newSet();
    builder.add("diffuse", texture);
    const Ref<SamplerSet> set = builder.set();
    const Matrix4 view = Matrix4::translation({0.0f, 0.0f, -5.0f});
    DepthStencilState depth;
    depth.depthTest = true;

    // Only allocations made inside the timed loop are counted, so the setup above is excluded.
    const long before = allocationCount.load();
    for (auto _ : state) {
        d.useProgram(program);
        d.bindVertexBuffer(vb);
        d.bindIndexBuffer(ib);
        d.bindSamplerSet(set);
        d.applyBlendState(BlendState());
        d.applyDepthStencilState(depth);
        d.applyRasterState(RasterState());
        d.setModelViewMatrix(view);
        // The uniform lookup is part of the path; DoNotOptimize keeps the location read from being
        // dropped.
        if (const ShaderVariable* tint = program->findUniform("tint"))
            benchmark::DoNotOptimize(tint->location);
    }
    const long allocations = allocationCount.load() - before;
    state.counters["allocations/draw"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    // Resets the Device after the run so later benchmarks on the shared Device start from the
    // reset state.
    d.resetState();
}

// The frame's reset, which gives GL every cached value again.
void resetState(benchmark::State& state)
{
    Device& d = device();
    for (auto _ : state)
        d.resetState();
}

} // namespace

BENCHMARK(drawPath)->Name("device/drawPath");
BENCHMARK(resetState)->Name("device/resetState");
BENCHMARK_TEMPLATE(applyEqual, BlendState, &Device::applyBlendState, blendA, blendB)
    ->Name("applyBlendState/equal");
BENCHMARK_TEMPLATE(applyChanged, BlendState, &Device::applyBlendState, blendA, blendB)
    ->Name("applyBlendState/changed");
BENCHMARK_TEMPLATE(applyEqual, DepthStencilState, &Device::applyDepthStencilState, depthA, depthB)
    ->Name("applyDepthStencilState/equal");
BENCHMARK_TEMPLATE(applyChanged, DepthStencilState, &Device::applyDepthStencilState, depthA,
                   depthB)
    ->Name("applyDepthStencilState/changed");
BENCHMARK_TEMPLATE(applyEqual, RasterState, &Device::applyRasterState, rasterA, rasterB)
    ->Name("applyRasterState/equal");
BENCHMARK_TEMPLATE(applyChanged, RasterState, &Device::applyRasterState, rasterA, rasterB)
    ->Name("applyRasterState/changed");
