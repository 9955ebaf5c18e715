#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "gpu/Device.h"
#include "gpu/Program.h"
#include "gpu/RenderStates.h"
#include "gpu/SamplerSet.h"

#include <cstddef>
#include <vector>

namespace corvane {

// The stacks of GPU state that state nodes push on the way down a render
// walk and pop on the way up. A push applies the value through the device
// at once; a pop applies the new top again, and leaves the device as it is
// when the stack becomes empty. The stacks keep their capacity, so a walk
// allocates nothing once they have grown to the tree's depth; they start
// with room for kReservedDepth levels each, so that even the first walk
// through a tree no deeper than that allocates nothing.
class StateSet : public Object {
public:
    static constexpr size_t kReservedDepth = 8;

    StateSet();
    StateSet(const StateSet&) = delete;
    StateSet& operator=(const StateSet&) = delete;

    void setDevice(const Ref<Device>& device) { device_ = device; }
    const Ref<Device>& device() const { return device_; }

    void pushBlendState(const BlendState& state);
    void pushDepthStencilState(const DepthStencilState& state);
    void pushRasterState(const RasterState& state);
    void pushSamplerSet(const Ref<SamplerSet>& samplerSet);
    void pushProgram(const Ref<Program>& program);

    void popBlendState();
    void popDepthStencilState();
    void popRasterState();
    void popSamplerSet();
    void popProgram();

    // The top of the program stack: the program in effect (none when the
    // stack is empty).
    Ref<Program> currentProgram() const { return programs_.empty() ? Ref<Program>() : programs_.back(); }

    // Empties all stacks, dropping their references; applies nothing.
    void clear();

    const std::vector<BlendState>& blendStates() const { return blendStates_; }
    const std::vector<DepthStencilState>& depthStencilStates() const { return depthStencilStates_; }
    const std::vector<RasterState>& rasterStates() const { return rasterStates_; }
    const std::vector<Ref<SamplerSet>>& samplerSets() const { return samplerSets_; }
    const std::vector<Ref<Program>>& programs() const { return programs_; }

private:
    // Through the device, when there is one.
    void applyBlendState(const BlendState& state);
    void applyDepthStencilState(const DepthStencilState& state);
    void applyRasterState(const RasterState& state);
    void applySamplerSet(const Ref<SamplerSet>& samplerSet);
    void applyProgram(const Ref<Program>& program);

    Ref<Device> device_;
    std::vector<BlendState> blendStates_;
    std::vector<DepthStencilState> depthStencilStates_;
    std::vector<RasterState> rasterStates_;
    std::vector<Ref<SamplerSet>> samplerSets_;
    std::vector<Ref<Program>> programs_;
};

} // namespace corvane
