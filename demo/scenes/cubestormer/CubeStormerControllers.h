#pragma once

#include "core/Ref.h"
#include "scene/Envelope.h"
#include "scene/Node.h"

// The controllers of the cube stormer: its camera, the scene file's
// animated parts, the pulsing lights, the room that appears late and the
// lights the worms carry.

namespace orvo::cubestormer {

// Six channels of a scene-file item: X, Y, Z, heading, pitch, bank.
using ItemChannels = corvane::Ref<corvane::Envelope>[6];

// The camera: position from X, Y, Z; rotation (π − heading + a, pitch + b,
// bank + a) with a = 0.015 noise2(x, y), b = 0.015 noise2(y, z), a faint
// shake. Converts its channels' key times from seconds to beats.
class CubeStormerCamera : public corvane::Controller {
public:
    explicit CubeStormerCamera(const ItemChannels& channels);
    void update(corvane::Node& node, float beat) override;

    static constexpr float kShake = 0.015f;

private:
    corvane::Ref<corvane::Envelope> channels_[6];
};

// A part animated by the scene file: position (X, Y, Z), rotation
// (−heading, −pitch, −bank). Converts its channels to beats.
class CubeStormerAnimationController : public corvane::Controller {
public:
    explicit CubeStormerAnimationController(const ItemChannels& channels);
    void update(corvane::Node& node, float beat) override;

private:
    corvane::Ref<corvane::Envelope> channels_[6];
};

// A pulsing light: intensity = 0.5 + 0.5 sin((phase + beat) × frequency).
class CubeStormerLightController : public corvane::Controller {
public:
    CubeStormerLightController(float phase, float frequency) : phase_(phase), frequency_(frequency) { }
    void update(corvane::Node& node, float beat) override;

    static float intensity(float phase, float frequency, float beat);
    float phase() const { return phase_; }
    float frequency() const { return frequency_; }

private:
    float phase_;
    float frequency_;
};

// Keeps a light dark up to and including the threshold beat; after it,
// leaves the light's intensity to the controllers added before this one.
class CubeStormerDarkLightController : public corvane::Controller {
public:
    explicit CubeStormerDarkLightController(float threshold) : threshold_(threshold) { }
    void update(corvane::Node& node, float beat) override;

private:
    float threshold_;
};

// Shows its node only after the threshold beat (hidden at the threshold).
class CubeStormerChaosRoomController : public corvane::Controller {
public:
    explicit CubeStormerChaosRoomController(float threshold) : threshold_(threshold) { }
    void update(corvane::Node& node, float beat) override;

private:
    float threshold_;
};

// The light a worm carries: at the worm's path position, intensity 2
// strictly between the path's first and last key and 0 elsewhere. Uses
// channels the worm's path has already converted to beats.
class CubeStormerWormLightController : public corvane::Controller {
public:
    explicit CubeStormerWormLightController(const ItemChannels& channels);
    void update(corvane::Node& node, float beat) override;

    float startTime() const { return startTime_; }
    float endTime() const { return endTime_; }

    static constexpr float kIntensity = 2.0f;

private:
    corvane::Ref<corvane::Envelope> channels_[6];
    float startTime_ = 0.0f;
    float endTime_ = 0.0f;
};

} // namespace orvo::cubestormer
