#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "effects/TubeGeometry.h"
#include "gpu/Device.h"
#include "gpu/Mesh.h"

#include <memory>
#include <vector>

namespace orvo {

// The path a worm crawls along: its position at parameter t.
class WormFunctor {
public:
    virtual ~WormFunctor() = default;
    virtual Vector3 position(float t) = 0;
};

// A tube of fixed cross-section swept along a path and rebuilt every
// frame: the head sits at the path's position at the current time and the
// body trails back along the positions of earlier times. Both ends are
// capped. Each update writes the other of two meshes, so the buffers being
// written were not used by the previous frame's draw.
//
// Set the configuration (TubeSettings; the ring's first and last vertex
// coincide, the texture seam), then init(); uScale, vScale, ringVertices
// and segmentsPerUnit must not change afterwards.
class Worm : public corvane::Object, public TubeSettings {
public:
    Worm() = default;
    Worm(const Worm&) = delete;
    Worm& operator=(const Worm&) = delete;

    // Takes ownership; the previous functor is deleted.
    void setFunctor(std::unique_ptr<WormFunctor> functor) { functor_ = std::move(functor); }
    WormFunctor* functor() const { return functor_.get(); }

    // Creates both meshes with buffers for a worm of maxLength and builds
    // the profile. Always true.
    bool init(float maxLength);
    // Rebuilds the tube for a worm of the given length with its head at
    // the path's position at time. A worm shorter than two rings (or
    // without a functor) gets an empty draw range and meshes do not switch.
    void update(float length, float time);

    const corvane::Ref<corvane::Mesh>& currentMesh() const { return meshes_[current_]; }
    const corvane::Ref<corvane::Mesh>& mesh(int i) const { return meshes_[i]; }
    int current() const { return current_; }
    float maxLength() const { return maxLength_; }
    int maxSegments() const { return maxSegments_; }
    const std::vector<ProfilePoint>& profile() const { return profile_; }

    // Draws the current mesh as the scenes' worm drawables do: binds its
    // buffers on the device (the program first, for the attributes) and
    // draws its range as indexed triangles.
    void drawCurrentMesh(corvane::Device& device) const;

private:
    void clearRange();

    std::unique_ptr<WormFunctor> functor_;
    corvane::Ref<corvane::Mesh> meshes_[2];
    int current_ = 0;
    float maxLength_ = 0.0f;
    int maxSegments_ = 0;
    int rings_ = 0; // ringVertices as init saw it
    std::vector<ProfilePoint> profile_;
    std::vector<CapRecord> capRing_;
    // Per-frame work space, sized by init.
    std::vector<Vector3> points_;
    std::vector<float> ringU_, ringV_;
};

// Draws bin 0 of a mesh as indexed triangles with its buffers bound on the
// device; nothing for an empty range.
void drawIndexedMesh(corvane::Device& device, const corvane::Mesh& mesh);

} // namespace orvo
