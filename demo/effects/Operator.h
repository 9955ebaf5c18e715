#pragma once

#include "effects/Particle.h"

#include <vector>

namespace orvo {

// Changes every particle once per update, before the emitter's update.
class Operator {
public:
    virtual ~Operator() = default;
    virtual void apply(std::vector<Particle>& particles, float dt) = 0;
};

// Adds direction × (strength × dt) to every particle's force.
class Force : public Operator {
public:
    Force() = default;
    Force(const Vector3& direction_, float strength_) : direction(direction_), strength(strength_) {}
    void apply(std::vector<Particle>& particles, float dt) override;

    Vector3 direction;
    float strength = 0.0f;
};

// Turns the accumulated force into velocity: velocity += force × inverseMass × dt.
class ForceToVelocity : public Operator {
public:
    void apply(std::vector<Particle>& particles, float dt) override;
};

// Pushes particles that are under the plane normal·p + offset = 0 back
// towards it and damps their velocity along the normal.
class ReflectionPlane : public Operator {
public:
    ReflectionPlane() = default;
    ReflectionPlane(const Vector3& normal_, float offset_, float factor_)
        : normal(normal_), offset(offset_), factor(factor_)
    {
    }
    void apply(std::vector<Particle>& particles, float dt) override;

    Vector3 normal;
    float offset = 0.0f;
    float factor = 0.0f;
};

} // namespace orvo
