#pragma once

#include "core/Ref.h"
#include "core/Vector3.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "gpu/RenderStates.h"
#include "scene/Drawable.h"

namespace orvo::outro {

// One bin of the outro mesh bent along three control points by
// "deferred_geometry_triangle_spline": it appears at its beat and unfolds
// ("Time" grows by 0.5 a beat), and from the fold beat on folds back
// ("Time" = 2.6 - 0.25 a beat). Drawn two-sided.
class OutroSplineMesh : public corvane::Drawable {
public:
    OutroSplineMesh(const corvane::MeshBin& bin, const corvane::Vector3 controlPoints[3], float appearTime);

    void update(float beat) override;
    void draw(corvane::Device& device, float beat) override;

    // The "Time" the shader gets at a beat.
    static float unfoldTime(float beat, float appearTime);

    float appearTime() const { return appearTime_; }

private:
    corvane::RasterState raster_;
    corvane::MeshBin bin_;
    float spline_[9];
    float appearTime_;
};

} // namespace orvo::outro
