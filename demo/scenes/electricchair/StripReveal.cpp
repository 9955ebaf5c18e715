/*
 * Turns a beat into a reveal step, then turns the step into the tail range of a strip bin's
 * indices. That range is drawn from the bound index buffer at the byte offset of its first index.
 */
#include "scenes/electricchair/StripReveal.h"

#include "scenes/electricchair/Cues.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace orvo::electricchair {

using namespace corvane;

int32_t revealStep(float beat)
{
    // The product is formed in float, as the beat is.
    const float steps = std::floor((beat - kStripsOn) * kStripStepsPerBeat) + 1.0f;
    // Clamping in float before the cast keeps the value in range for beats far from kStripsOn.
    return static_cast<int32_t>(std::clamp(steps, 0.0f, static_cast<float>(kStripSteps)));
}

IndexRange revealedRange(const MeshBin& bin, int32_t step)
{
    step = std::clamp(step, 0, kStripSteps);
    // With count 100, each step is worth 100 / 7 = 14 indices. Step 3 draws the last 42, and step
    // 7 draws 98, so the first 2 are never drawn.
    const uint32_t n = (bin.count / static_cast<uint32_t>(kStripSteps)) * static_cast<uint32_t>(step);
    return {bin.first + bin.count - n, n};
}

void drawIndexRange(Device& device, const MeshBin& bin, const IndexRange& range)
{
    if (range.count == 0 || !device.indexBuffer())
        return;
    glDrawRangeElements(toGL(static_cast<PrimitiveType>(bin.primitive)), bin.minVertex, bin.maxVertex,
                        static_cast<GLsizei>(range.count), device.indexType(),
                        reinterpret_cast<const void*>(static_cast<uintptr_t>(range.first) *
                                                      static_cast<uintptr_t>(device.indexSize())));
}

} // namespace orvo::electricchair
