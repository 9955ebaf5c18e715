/*
 * Places each cloud on a circle around the vertical axis and moves it along that circle on each
 * update.
 */
#include "scenes/cubeworld/CubeWorldCloudEmitter.h"

#include <cmath>

namespace orvo::cubeworld {

void CubeWorldCloudEmitter::emit(Particle& particle)
{
    initParticle(particle);
    const float r1 = stream.next();
    const float r2 = stream.next();
    const float r3 = stream.next();
    const float r4 = stream.next();
    const float r5 = stream.next();
    // With r1 = 0.5 and r2 = 0.25 the radius is 10.5 and the angle is a quarter turn, which places
    // the cloud at x = 10.5, z ≈ 0.
    const float radius = 3.0f * r1 + 9.0f;
    const float angle = 6.2831855f * r2;
    particle.position = Vector3(radius * std::sin(angle), 4.0f * r3 + 4.0f, radius * std::cos(angle));
    particle.velocity = Vector3(radius, angle, 0.005f * r4);
    particle.life = 0.5f * r5 + 0.5f;
}

void CubeWorldCloudEmitter::update(std::vector<Particle>& particles, float dt)
{
    for (Particle& p : particles) {
        // Only x and z follow the orbit; the height set at emission stays.
        const float angle = p.velocity.y + p.velocity.z * dt;
        p.velocity.y = angle;
        p.position.x = p.velocity.x * std::sin(angle);
        p.position.z = p.velocity.x * std::cos(angle);
    }
}

} // namespace orvo::cubeworld
