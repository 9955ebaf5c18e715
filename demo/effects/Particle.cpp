#include "effects/Particle.h"

#include <cstring>

namespace orvo {

namespace {
uint32_t g_particleRandomState = 1;
}

float stepParticleRandom(uint32_t& state)
{
    state *= 16807u;
    uint32_t bits = (state >> 9) | 0x40000000u;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value - 3.0f;
}

float particleRandom()
{
    return stepParticleRandom(g_particleRandomState);
}

uint32_t particleRandomState()
{
    return g_particleRandomState;
}

Vector3 randomVector()
{
    Vector3 v;
    v.z = particleRandom();
    v.y = particleRandom();
    v.x = particleRandom();
    return v;
}

} // namespace orvo
