#pragma once

#include "core/Ref.h"
#include "core/Vector3.h"
#include "effects/Particle.h"
#include "effects/Pipe.h"
#include "effects/Worm.h"
#include "scene/Envelope.h"

#include <cmath>
#include <vector>

namespace orvo {

// A path given by three envelopes, one per coordinate: (X(t), Y(t), Z(t)).
// A missing envelope reads as 0.
struct EnvelopePath {
    corvane::Ref<corvane::Envelope> x, y, z;

    Vector3 at(float t) const
    {
        return Vector3(x ? x->evaluate(t) : 0.0f, y ? y->evaluate(t) : 0.0f, z ? z->evaluate(t) : 0.0f);
    }
    // The first and last key times of X, the span the path is animated
    // over (0 when X has no keys).
    float firstKeyTime() const { return x && x->firstKey() ? x->firstKey()->time : 0.0f; }
    float lastKeyTime() const { return x && x->lastKey() ? x->lastKey()->time : 0.0f; }
};

// Puts each particle of a swarm that circles a path where its fields say:
// velocity.x the path time, force.x the angle, force.y the orbit radius
// (in the horizontal plane, around the path's point).
inline void placeAroundPath(std::vector<Particle>& particles, const EnvelopePath& path)
{
    for (Particle& p : particles) {
        const float a = p.force.x;
        const Vector3 on = path.at(p.velocity.x);
        p.position = Vector3(on.x + p.force.y * std::sin(a), on.y, on.z + p.force.y * std::cos(a));
    }
}

// A worm's path over three envelopes.
class EnvelopeWormFunctor : public WormFunctor {
public:
    explicit EnvelopeWormFunctor(EnvelopePath path_) : path(std::move(path_)) {}
    Vector3 position(float t) override { return path.at(t); }

    EnvelopePath path;
};

// A pipe's path over three envelopes.
class EnvelopePipeFunctor : public PipeFunctor {
public:
    explicit EnvelopePipeFunctor(EnvelopePath path_) : path(std::move(path_)) {}
    Vector3 position(float t) override { return path.at(t); }

    EnvelopePath path;
};

} // namespace orvo
