#pragma once

#include "core/Ref.h"
#include "effects/EnvelopePath.h"
#include "effects/ParticleSystem.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"

#include <cstdint>
#include <memory>

namespace orvo::cathedral {

// Particle systems drawn with their own program and textures (the mud
// streams and the cube swarms both draw with "particle_extrude").
class CathedralPointsSystem : public ParticleSystem {
public:
    CathedralPointsSystem(const corvane::Ref<corvane::Program>& program,
                          const corvane::Ref<corvane::SamplerSet>& samplers)
        : program_(program), samplers_(samplers)
    {
    }
    void draw(corvane::Device& device, float time) override;

private:
    corvane::Ref<corvane::Program> program_;
    corvane::Ref<corvane::SamplerSet> samplers_;
};

// A worm's stream of mud: a sphere emitter that rides kStreamLead beats
// ahead on the worm's path, shown strictly inside the path's time span and
// neither shown nor simulated outside it.
class CathedralParticleSystem : public CathedralPointsSystem {
public:
    // Takes the emitter over as the system's own.
    CathedralParticleSystem(const corvane::Ref<corvane::Program>& program,
                            const corvane::Ref<corvane::SamplerSet>& samplers, EnvelopePath path,
                            std::unique_ptr<SphereEmitter> emitter);
    // Shown inside the span; steps run on the time kStreamLead ahead.
    void update(float beat) override;
    // Steps whose beat (stepTime − kStreamLead) lies inside the span run,
    // with the emitter at the path's position at stepTime.
    bool prepareStep(float stepTime) override;

    const EnvelopePath& path() const { return path_; }
    float startTime() const { return startTime_; }
    float endTime() const { return endTime_; }
    SphereEmitter& sphere() const { return *sphere_; }

private:
    EnvelopePath path_;
    float startTime_, endTime_;
    SphereEmitter* sphere_; // owned by the system
};

// Spreads its particles evenly along a path at emission and then circles
// each one around the path while it travels along it, wrapping from the
// path's end to its start. The particle fields hold: velocity.x the path
// time, force.x the angle, force.y the orbit radius, force.z the angular
// speed. Particles never die. A step moves the path time and the angle;
// the positions follow from them in place, once per frame.
class CathedralCubeSplineEmitter : public RewindableEmitter<CathedralCubeSplineEmitter, Emitter> {
public:
    static constexpr uint32_t kSeed = 0xDEADBEEFu;

    explicit CathedralCubeSplineEmitter(EnvelopePath path);
    void emit(Particle& particle) override;
    void update(std::vector<Particle>& particles, float dt) override;
    void place(std::vector<Particle>& particles) override;

    EnvelopePath path;
    float startTime, endTime, range;
    int32_t emitCount = 0;
    bool placed = true; // the positions match the path times and angles
};

// A swarm of 1024 small green cubes circling a path: shown from kSwarmsIn
// to kSwarmsOut and from kSwarmsBack to the path's end, hidden (and not
// simulated) otherwise.
class CathedralCubeSystem : public CathedralPointsSystem {
public:
    CathedralCubeSystem(const corvane::Ref<corvane::Program>& program,
                        const corvane::Ref<corvane::SamplerSet>& samplers, const EnvelopePath& path);
    void update(float beat) override;
    // Only steps at which the swarm is out run.
    bool prepareStep(float stepTime) override;

    // Whether a swarm whose path ends at endTime is out at this beat.
    static bool shownAt(float beat, float endTime);
    float endTime() const { return endTime_; }

private:
    float endTime_;
};

} // namespace orvo::cathedral
