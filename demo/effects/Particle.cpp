/*
 * A multiplicative step whose bits are reinterpreted as a float, and a three-draw vector filled in
 * z, y, x order.
 */
#include "effects/Particle.h"

#include <cstring>

namespace orvo {

float stepParticleRandom(uint32_t& state)
{
    state *= 16807u;
    uint32_t bits = (state >> 9) | 0x40000000u;
    float value;
    // memcpy reinterprets the bits without breaking aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value - 3.0f;
}

Vector3 RandomStream::nextVector()
{
    Vector3 v;
    v.z = next();
    v.y = next();
    v.x = next();
    return v;
}

} // namespace orvo
