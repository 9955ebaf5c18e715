/*
 * Makes the chair's worm a thin PathWorm of kWormLength. Before each draw it zeroes the current
 * program's "Bulge", so the pipes' last bulge is not applied to the worm.
 */
#include "scenes/electricchair/ElectricChairWorm.h"

#include "renderer/Uniforms.h"
#include "scenes/electricchair/Cues.h"

#include <utility>

namespace orvo::electricchair {

using namespace corvane;

ElectricChairWorm::ElectricChairWorm(EnvelopePath path)
    : PathWorm(std::move(path),
               PathWormStyle().radius(0.0625f).textureScale(30.0f).maxLength(30.0f).length(kWormLength))
{
}

void ElectricChairWorm::draw(Device& device, float beat)
{
    setUniform4f(device.program().get(), "Bulge", 0.0f, 0.0f, 0.0f, 0.0f);
    PathWorm::draw(device, beat);
}

} // namespace orvo::electricchair
