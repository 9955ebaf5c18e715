#pragma once

#include "core/Ref.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "gpu/RenderStates.h"
#include "gpu/SamplerSet.h"
#include "scene/Drawable.h"
#include "scene/Envelope.h"

namespace orvo::electricchair {

// The head: a mesh the "deferred_geometry_head_spline" program carries
// along a path of up to 22 points ("Spline", uploaded once) and tears
// apart or pulls together with "Spread", which jolts on the score's zaps.
class ElectricChairHead : public corvane::Drawable {
public:
    static constexpr int32_t kSplinePoints = 22;

    // The path's points come from the keys of x, y and z (key times in beats
    // give each point's beat); keys past the 22nd are dropped, missing ones
    // repeat the last point of the channel. Uploads them into the program.
    ElectricChairHead(const corvane::Ref<corvane::Program>& program, const corvane::Ref<corvane::SamplerSet>& samplers,
                      const corvane::Ref<corvane::Mesh>& mesh, const corvane::Envelope& x,
                      const corvane::Envelope& y, const corvane::Envelope& z);
    void draw(corvane::Device& device, float beat) override;

    const float* spline() const { return spline_; }
    const corvane::Envelope& spreadEnvelope() const { return *spreadEnvelope_; }

private:
    corvane::RasterState raster_;
    corvane::Ref<corvane::Program> program_;
    corvane::Ref<corvane::SamplerSet> samplers_;
    corvane::Ref<corvane::Mesh> mesh_;
    corvane::Ref<corvane::Envelope> spreadEnvelope_;
    float spline_[kSplinePoints * 4] = {};
};

// "Spread" over the scene: 0.1 at rest; at each jolt it drops to -1 (to 3
// at the big one) and eases back to 0.1 over the next beats.
corvane::Ref<corvane::Envelope> makeHeadSpreadEnvelope();

} // namespace orvo::electricchair
