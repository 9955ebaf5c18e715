#pragma once

#include "core/Ref.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "scene/Drawable.h"
#include "scene/Envelope.h"
#include "scene/Light.h"

namespace orvo::electricchair {

class ElectricChairEmitter;

// A greeting's flight: it is shown from the first key of its pitch channel
// f to 8 beats after the last key l, pitched about its pivot as the channel
// says (negated). For two beats after l it aims the shared spark emitter at
// itself, respawning sparks for the first quarter beat only: the burst.
// The aiming is done for every step of the sparks' simulation, from the
// step's time (aimSparks), not from the frame's.
class ElectricChairGreetController : public corvane::Controller {
public:
    // Converts the pitch channel's key times to beats (once per envelope).
    // The channel must have at least one key.
    ElectricChairGreetController(const corvane::Ref<corvane::Envelope>& pitch, ElectricChairEmitter* emitter);
    void update(corvane::Node& node, float beat) override;
    // Inside the burst window around stepTime: aims the emitter at where
    // the greeting (node, the one this controller flies) hangs once its
    // flight has ended, and opens it for the burst's first quarter beat.
    // Outside the window it leaves the emitter alone.
    void aimSparks(const corvane::Node& node, float stepTime) const;
    // Where the greeting's origin lies once its flight has ended: its
    // parent's world matrix times its local matrix at the last key.
    corvane::Vector3 restingPosition(const corvane::Node& node) const;

    float firstKeyTime() const { return first_; }
    float lastKeyTime() const { return last_; }

private:
    corvane::Ref<corvane::Envelope> pitch_;
    ElectricChairEmitter* emitter_; // the scene's, owned by the greetings' spark system
    float first_, last_;
};

// A greeting's opacity around its last pitch key L: whole until L - 1, half
// at L, a flicker down to 0.4 a quarter beat later, fading to 0.125 by
// L + 3.75 and gone at L + 4.
corvane::Ref<corvane::Envelope> makeGreetAlphaEnvelope(float lastKey);
// 1 at L falling to 0 at L + 8; the model explodes by 1 - value^4.
corvane::Ref<corvane::Envelope> makeGreetExplodeEnvelope(float lastKey);

// One greeting (one bin of the greetings mesh, whose buffers an enclosing
// Model binds): dissolves with "Alpha" and flies apart with "Explode" and
// "Twist", drawn two-sided.
class ElectricChairGreetModel : public corvane::Drawable {
public:
    ElectricChairGreetModel(const corvane::MeshBin& bin, const corvane::Ref<corvane::Program>& program,
                            float lastKey);
    void update(float beat) override;
    void draw(corvane::Device& device, float beat) override;

    float alpha() const { return alpha_; }
    float explode() const { return explode_; }

private:
    corvane::MeshBin bin_;
    corvane::Ref<corvane::Program> program_;
    corvane::Ref<corvane::Envelope> alphaEnvelope_, explodeEnvelope_;
    float alpha_ = 0.0f, explode_ = 0.0f;
};

// A greeting's white light: eases in over half a beat from `start`, dark
// outside [start, end].
class ElectricChairGreetLightController : public corvane::Controller {
public:
    ElectricChairGreetLightController(float start, float end) : start_(start), end_(end) {}
    void update(corvane::Node& node, float beat) override;

private:
    float start_, end_;
};

// Wraps v into [-1, 1): v - 2 floor((v + 1) / 2).
float wrapUnit(float v);

} // namespace orvo::electricchair
