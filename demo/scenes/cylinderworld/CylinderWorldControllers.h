#pragma once

#include "core/Ref.h"
#include "effects/Emitter.h"
#include "scene/Envelope.h"
#include "scene/Node.h"
#include "scene/SceneFileCameraController.h"

#include <cstdint>

namespace orvo::cylinderworld {

// The controllers of the Cylinder world's items. Each takes its envelopes
// from the scene file and turns their key times from seconds into beats
// (once per envelope); every envelope belongs to one controller only.

// The camera, driven by the scene file's camera item like every scene-file
// camera.
class CylinderWorldCamera : public corvane::SceneFileCameraController {
public:
    using SceneFileCameraController::SceneFileCameraController;
};

// A cylinder that rises out of the ground: scale y follows grow (channel 7),
// and the cylinder is shown only while grow is above 0. It turns once about
// its axis while it rises, from a full turn at grow's first key to rest one
// beat after grow's last key.
class ConcreteCylinderController : public corvane::Controller {
public:
    explicit ConcreteCylinderController(const corvane::Ref<corvane::Envelope>& grow);
    void update(corvane::Node& node, float time) override;

    const corvane::Envelope& grow() const { return *grow_; }
    const corvane::Envelope& spin() const { return *spin_; }
    // The beat the cylinder starts to rise: grow's first key.
    float start() const { return grow_->firstKey()->time; }

private:
    corvane::Ref<corvane::Envelope> grow_;
    corvane::Ref<corvane::Envelope> spin_;
};

// A wall that moves up and down with height (channel 1), shown from the
// height's first key on, turning once the other way over its whole motion.
class Wall2CylinderController : public corvane::Controller {
public:
    explicit Wall2CylinderController(const corvane::Ref<corvane::Envelope>& height);
    void update(corvane::Node& node, float time) override;

    const corvane::Envelope& spin() const { return *spin_; }
    // The beat the wall first shows: height's first key.
    float start() const { return height_->firstKey()->time; }

private:
    corvane::Ref<corvane::Envelope> height_;
    corvane::Ref<corvane::Envelope> spin_;
};

// A part of the ground, turning about its x axis with roll (channel 4, the
// pitch, not negated).
class GroundCylinderController : public corvane::Controller {
public:
    explicit GroundCylinderController(const corvane::Ref<corvane::Envelope>& roll);
    void update(corvane::Node& node, float time) override;

private:
    corvane::Ref<corvane::Envelope> roll_;
};

// A metal cube on its path: position from channels 0-2, tumbling about its
// x axis by the negated pitch (channel 4). Heading and bank are taken with
// the others but not used.
class CubeCylinderController : public corvane::Controller {
public:
    explicit CubeCylinderController(const corvane::Ref<corvane::Envelope> channels[6]);
    void update(corvane::Node& node, float time) override;

    // Channels 0-5 in beats: X, Y (height), Z, heading, pitch, bank.
    const corvane::Envelope& channel(int32_t i) const { return *channels_[i]; }

private:
    corvane::Ref<corvane::Envelope> channels_[6];
};

// A cube light: position from channels 0-2 and every rotation negated. The
// sparks' source point `index` follows it step by step (aimSparks, called
// with each step's time by the sparks' simulation), so that the sparks
// leave from where the light is at that step.
class CubeLightCylinderController : public corvane::Controller {
public:
    CubeLightCylinderController(const corvane::Ref<corvane::Envelope> channels[6], DualPointEmitter* emitter,
                                int32_t index);
    void update(corvane::Node& node, float time) override;
    // The light's position at the time (channels 0-2).
    Vector3 positionAt(float time) const;
    // Puts the emitter's source point `index` at positionAt(stepTime).
    void aimSparks(float stepTime) const;

private:
    corvane::Ref<corvane::Envelope> channels_[6];
    DualPointEmitter* emitter_; // owned by the sparks
    int32_t index_;
};

} // namespace orvo::cylinderworld
