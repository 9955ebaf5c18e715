#include "gpu/Device.h"
#include "support/GLTestContext.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace corvane;

namespace {

// One hidden GL context for all device benchmarks.
Device& device()
{
    static std::unique_ptr<orvo::test::GLTestContext> context;
    static Ref<Device> instance;
    if (!instance) {
        context = std::make_unique<orvo::test::GLTestContext>();
        if (!context->ok())
            std::abort();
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
    state.SetItemsProcessed(state.iterations() * 2);
}

} // namespace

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
