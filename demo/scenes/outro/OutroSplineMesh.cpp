/*
 * Draws one mesh bin through the spline shader. The shader receives the control points and an
 * unfold time that grows from the bin's appearance beat and shrinks after the fold beat.
 */
#include "scenes/outro/OutroSplineMesh.h"

#include "renderer/Uniforms.h"
#include "scenes/outro/Cues.h"

#include <GL/glew.h>

namespace orvo::outro {

using namespace corvane;

OutroSplineMesh::OutroSplineMesh(const MeshBin& bin, const Vector3 controlPoints[3], float appearTime)
    : bin_(bin), appearTime_(appearTime)
{
    // The control points are flattened as x, y, z triples to match the three vec3s uploaded as
    // "Spline".
    for (int i = 0; i < 3; ++i) {
        spline_[3 * i] = controlPoints[i].x;
        spline_[3 * i + 1] = controlPoints[i].y;
        spline_[3 * i + 2] = controlPoints[i].z;
    }
}

float OutroSplineMesh::unfoldTime(float beat, float appearTime)
{
    // For a shape appearing at 600.5, beat 602.5 gives 1.0. From the fold on, beat 620 gives 2.6
    // and beat 630 gives 0.1.
    if (beat < kSplineFold)
        return (beat - appearTime) * 0.5f;
    return 2.6f - (beat - kSplineFold) * 0.25f;
}

void OutroSplineMesh::update(float beat) { setVisible(beat >= appearTime_); }

void OutroSplineMesh::draw(Device& device, float beat)
{
    // Nothing is drawn without a bound index buffer or with an empty bin.
    if (!device.indexBuffer() || bin_.count == 0)
        return;
    // Culling is switched off so both sides of the shape show, then restored once the draw is
    // done.
    raster_.cullEnabled = false;
    device.applyRasterState(raster_);
    const Program* program = device.program().get();
    setUniform3fv(program, "Spline", 3, spline_);
    setUniform1f(program, "Time", unfoldTime(beat, appearTime_));
    // The bin's first index is turned into a byte offset into the bound index buffer.
    const uintptr_t offset = static_cast<uintptr_t>(bin_.first) * static_cast<uintptr_t>(device.indexSize());
    glDrawRangeElements(toGL(static_cast<PrimitiveType>(bin_.primitive)), bin_.minVertex, bin_.maxVertex,
                        static_cast<GLsizei>(bin_.count), device.indexType(), reinterpret_cast<const void*>(offset));
    raster_.cullEnabled = true;
    device.applyRasterState(raster_);
}

} // namespace orvo::outro
