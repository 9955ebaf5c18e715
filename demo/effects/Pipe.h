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
// start time to an end time, with a ring closed without a seam vertex. The
// configuration (TubeSettings) may change between builds.
class Pipe : public corvane::Object, public TubeSettings {
public:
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
