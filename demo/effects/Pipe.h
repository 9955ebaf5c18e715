#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "effects/TubeGeometry.h"
#include "gpu/Mesh.h"

#include <vector>

namespace orvo {

// The path a pipe is laid along: its position at parameter t.
class PipeFunctor {
public:
    virtual ~PipeFunctor() = default;
    virtual Vector3 position(float t) = 0;
};

// Turns a stretch of a path into a static capped tube, once: the worm's
// cross-section, frame, caps and index scheme, but running forward from a
// start time to an end time, with a ring closed without a seam vertex.
class Pipe : public corvane::Object {
public:
    float uScale = 1.0f; // texture u once around the ring
    float vScale = 4.0f; // texture v along the whole pipe
    float shapeA = 1.0f, shapeB = 1.0f, shapeM = 1.0f;
    float shapeN1 = 1.0f, shapeN2 = 1.0f, shapeN3 = 1.0f;
    float profileScale = 1.0f; // the pipe's radius
    int ringVertices = 8;      // all distinct
    int segmentsPerUnit = 4;   // rings per unit of path parameter

    Pipe() = default;
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    // A new mesh with static buffers holding the pipe along the path from
    // startTime to endTime; none when the stretch is shorter than two
    // rings, the ring has fewer than two vertices, or a buffer cannot be
    // mapped.
    corvane::Ref<corvane::Mesh> build(PipeFunctor& functor, float startTime, float endTime);

    const std::vector<ProfilePoint>& profile() const { return profile_; }

private:
    std::vector<ProfilePoint> profile_;
    std::vector<CapRecord> capRing_;
};

} // namespace orvo
