#include "scene/StateSet.h"

namespace corvane {

void StateSet::pushBlendState(const BlendState& state)
{
    blendStates_.push_back(state);
    if (device_)
        device_->applyBlendState(state);
}

void StateSet::pushDepthStencilState(const DepthStencilState& state)
{
    depthStencilStates_.push_back(state);
    if (device_)
        device_->applyDepthStencilState(state);
}

void StateSet::pushRasterState(const RasterState& state)
{
    rasterStates_.push_back(state);
    if (device_)
        device_->applyRasterState(state);
}

void StateSet::pushSamplerSet(const Ref<SamplerSet>& samplerSet)
{
    samplerSets_.push_back(samplerSet);
    applySamplerSet(samplerSet);
}

void StateSet::pushProgram(const Ref<Program>& program)
{
    programs_.push_back(program);
    if (device_)
        device_->useProgram(program);
}

void StateSet::popBlendState()
{
    if (blendStates_.empty())
        return;
    blendStates_.pop_back();
    if (!blendStates_.empty() && device_)
        device_->applyBlendState(blendStates_.back());
}

void StateSet::popDepthStencilState()
{
    if (depthStencilStates_.empty())
        return;
    depthStencilStates_.pop_back();
    if (!depthStencilStates_.empty() && device_)
        device_->applyDepthStencilState(depthStencilStates_.back());
}

void StateSet::popRasterState()
{
    if (rasterStates_.empty())
        return;
    rasterStates_.pop_back();
    if (!rasterStates_.empty() && device_)
        device_->applyRasterState(rasterStates_.back());
}

void StateSet::popSamplerSet()
{
    if (samplerSets_.empty())
        return;
    samplerSets_.pop_back();
    if (!samplerSets_.empty())
        applySamplerSet(samplerSets_.back());
}

void StateSet::popProgram()
{
    if (programs_.empty())
        return;
    programs_.pop_back();
    if (!programs_.empty() && device_)
        device_->useProgram(programs_.back());
}

void StateSet::clear()
{
    blendStates_.clear();
    depthStencilStates_.clear();
    rasterStates_.clear();
    samplerSets_.clear();
    programs_.clear();
}

void StateSet::applySamplerSet(const Ref<SamplerSet>& samplerSet)
{
    // A node without a sampler set binds nothing (the device cannot bind
    // none); it still takes its place on the stack.
    if (device_ && samplerSet)
        device_->bindSamplerSet(samplerSet);
}

} // namespace corvane
