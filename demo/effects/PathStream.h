#pragma once

#include "core/Ref.h"
#include "effects/Emitter.h"
#include "effects/EnvelopePath.h"
#include "effects/ProgramParticles.h"

#include <memory>

namespace orvo {

// A stream of particles from a sphere emitter that rides a path (in beats)
// `lead` beats ahead of the beat, as a worm's trail of mud: shown strictly
// inside the path's key span, and only the steps whose beat (the step's
// time less the lead) lies inside it run, with the emitter opened at the
// path's position at the step's time.
class PathStream : public ProgramParticles {
public:
    // Takes the emitter over as the system's own.
    PathStream(corvane::Ref<corvane::Program> program, corvane::Ref<corvane::SamplerSet> samplers, EnvelopePath path,
               std::unique_ptr<SphereEmitter> emitter, float lead);
    // Shown inside the span; the steps run on the time `lead` ahead.
    void update(float beat) override;
    bool prepareStep(float stepTime) override;

    const EnvelopePath& path() const { return path_; }
    float startTime() const { return startTime_; }
    float endTime() const { return endTime_; }
    float lead() const { return lead_; }
    SphereEmitter& sphere() const { return *sphere_; }

private:
    EnvelopePath path_;
    float startTime_, endTime_, lead_;
    SphereEmitter* sphere_; // owned by the system
};

} // namespace orvo
