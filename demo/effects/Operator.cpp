/*
 * Operators applied to the whole particle array each step: Force accumulates a force,
 * ForceToVelocity turns it into velocity, and ReflectionPlane acts on particles below its plane.
 */
#include "effects/Operator.h"

namespace orvo {

void Force::apply(std::vector<Particle>& particles, float dt)
{
    Vector3 add = direction * (strength * dt);
    for (Particle& p : particles)
        p.force += add;
}

void ForceToVelocity::apply(std::vector<Particle>& particles, float dt)
{
    for (Particle& p : particles)
        p.velocity += p.force * p.inverseMass * dt;
}

void ReflectionPlane::apply(std::vector<Particle>& particles, float dt)
{
    for (Particle& p : particles) {
        // A negative s means the particle lies on the side opposite the normal.
        float s = normal.dot(p.position) + offset;
        if (s < 0.0f) {
            // k is the velocity component along the normal, scaled by factor.
            float k = p.velocity.dot(normal) * factor;
            p.velocity -= normal * k * dt;
            p.position += normal * (factor * s) * dt;
        }
    }
}

} // namespace orvo
