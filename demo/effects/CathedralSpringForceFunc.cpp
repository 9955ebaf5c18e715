/*
 * Gives a spring force from shared Perlin noise of the position's x and z, with a fixed y pull of
 * -1.5.
 */
#include "effects/SpringSystem.h"

#include "noise/Perlin.h"

namespace orvo {

Vector3 CathedralSpringForceFunc::force(const Vector3& position)
{
    const corvane::Perlin& noise = corvane::Perlin::instance();
    return Vector3(2.0f * noise.noise1(position.x), -1.5f, noise.noise1(position.z));
}

} // namespace orvo
