/*
 * Binds this system's own program and sampler set before drawing its points.
 */
#include "effects/ProgramParticles.h"

namespace orvo {

using namespace corvane;

void ProgramParticles::draw(Device& device, float time)
{
    device.useProgram(program_);
    device.bindSamplerSet(samplers_);
    drawPoints(device, time);
}

} // namespace orvo
