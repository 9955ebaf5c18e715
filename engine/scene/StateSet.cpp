/*
 * Keeps one stack per kind of GPU state and mirrors each change to the device. Every push stores
 * the value and applies it at once. Every pop removes the top and applies the entry beneath again,
 * so leaving a subtree restores its parent's state. Each apply helper checks for a device first,
 * so the stacks still track state when there is none.
 */
#include "scene/StateSet.h"

namespace corvane {

namespace {

// Removes the top of a stack and applies the new top, if any.
template <class T, class Apply>
void popAndReapply(std::vector<T>& stack, Apply apply)
{
    // Popping an empty stack does nothing, so an unmatched pop cannot underflow.
    if (stack.empty())
        return;
    stack.pop_back();
    // When the last entry goes, nothing is applied and the device keeps the popped state.
    if (!stack.empty())
        apply(stack.back());
}

} // namespace

StateSet::StateSet()
{
    blendStates_.reserve(kReservedDepth);
    depthStencilStates_.reserve(kReservedDepth);
    rasterStates_.reserve(kReservedDepth);
    samplerSets_.reserve(kReservedDepth);
    programs_.reserve(kReservedDepth);
}

void StateSet::pushBlendState(const BlendState& state)
{
    blendStates_.push_back(state);
    applyBlendState(state);
}

void StateSet::pushDepthStencilState(const DepthStencilState& state)
{
    depthStencilStates_.push_back(state);
    applyDepthStencilState(state);
}

void StateSet::pushRasterState(const RasterState& state)
{
    rasterStates_.push_back(state);
    applyRasterState(state);
}

void StateSet::pushSamplerSet(const Ref<SamplerSet>& samplerSet)
{
    samplerSets_.push_back(samplerSet);
    applySamplerSet(samplerSet);
}

void StateSet::pushProgram(const Ref<Program>& program)
{
    programs_.push_back(program);
    applyProgram(program);
}

void StateSet::popBlendState()
{
    popAndReapply(blendStates_, [this](const BlendState& s) { applyBlendState(s); });
}

void StateSet::popDepthStencilState()
{
    popAndReapply(depthStencilStates_, [this](const DepthStencilState& s) { applyDepthStencilState(s); });
}

void StateSet::popRasterState()
{
    popAndReapply(rasterStates_, [this](const RasterState& s) { applyRasterState(s); });
}

void StateSet::popSamplerSet()
{
    popAndReapply(samplerSets_, [this](const Ref<SamplerSet>& s) { applySamplerSet(s); });
}

void StateSet::popProgram()
{
    popAndReapply(programs_, [this](const Ref<Program>& p) { applyProgram(p); });
}

void StateSet::clear()
{
    // Pops after this find empty stacks and do nothing, so clearing during a walk leaves the
    // remaining pops without effect.
    blendStates_.clear();
    depthStencilStates_.clear();
    rasterStates_.clear();
    samplerSets_.clear();
    programs_.clear();
}

void StateSet::applyBlendState(const BlendState& state)
{
    if (device_)
        device_->applyBlendState(state);
}

void StateSet::applyDepthStencilState(const DepthStencilState& state)
{
    if (device_)
        device_->applyDepthStencilState(state);
}

void StateSet::applyRasterState(const RasterState& state)
{
    if (device_)
        device_->applyRasterState(state);
}

void StateSet::applySamplerSet(const Ref<SamplerSet>& samplerSet)
{
    // A node without a sampler set binds nothing (the device cannot bind
    // none); it still takes its place on the stack.
    if (device_ && samplerSet)
        device_->bindSamplerSet(samplerSet);
}

// A null program is passed to the device as it is, unlike a null sampler set.
void StateSet::applyProgram(const Ref<Program>& program)
{
    if (device_)
        device_->useProgram(program);
}

} // namespace corvane
