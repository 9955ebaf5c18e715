/*
 * Drives each greeting through its beats. Its controller hides or pitches it by the pitch channel
 * and, for each spark step, aims the shared emitter at its resting place. Its model turns the
 * alpha and explode envelopes into shader uniforms. Its light controller eases the light in over
 * the greeting's span.
 */
#include "scenes/electricchair/ElectricChairGreet.h"

#include "noise/Perlin.h"
#include "renderer/Uniforms.h"
#include "scenes/electricchair/Cues.h"
#include "scenes/electricchair/ElectricChairEmitter.h"
#include "scenes/electricchair/StripReveal.h"

#include <algorithm>
#include <cmath>

namespace orvo::electricchair {

using namespace corvane;

ElectricChairGreetController::ElectricChairGreetController(const Ref<Envelope>& pitch,
                                                           ElectricChairEmitter* emitter)
    : pitch_(pitch), emitter_(emitter)
{
    // Converts the shared envelope in place, hence only once per envelope.
    pitch_->convertSecondsToBeats();
    first_ = pitch_->firstKey() ? pitch_->firstKey()->time : 0.0f;
    last_ = pitch_->lastKey() ? pitch_->lastKey()->time : 0.0f;
}

void ElectricChairGreetController::update(Node& node, float beat)
{
    // Hidden before the first key and after last + kGreetGoneBeats; between those it is re-pitched
    // every frame.
    if (beat < first_ || beat > last_ + kGreetGoneBeats) {
        node.setVisible(false);
        return;
    }
    node.transform().rotation.y = -pitch_->evaluate(beat);
    node.setVisible(true);
}

Vector3 ElectricChairGreetController::restingPosition(const Node& node) const
{
    // Works on a copy, so the node's own transform stays as update set it.
    NodeTransform resting = node.transform();
    resting.rotation.y = -pitch_->evaluate(last_);
    Matrix4 world = resting.buildLocalMatrix();
    if (node.parent())
        world = node.parent()->transform().worldMatrix * world;
    return world.translation();
}

void ElectricChairGreetController::aimSparks(const Node& node, float stepTime) const
{
    // The window is open at both ends: at exactly last_ or last_ + kGreetSparkWindow the emitter
    // is left untouched.
    if (!emitter_ || !(stepTime > last_ && stepTime < last_ + kGreetSparkWindow))
        return;
    emitter_->respawn = stepTime <= last_ + kGreetBurstBeats;
    emitter_->durationBase = 0.0f;
    emitter_->durationSpread = 2.0f;
    // With the scene's sizeBase of 0.01 this gives -0.005.
    emitter_->sizeRate = -0.5f * emitter_->sizeBase;
    emitter_->center = restingPosition(node);
}

Ref<Envelope> makeGreetAlphaEnvelope(float l)
{
    Ref<Envelope> e = makeRef<Envelope>();
    e->addKey(1.0f, l - 1.0f, KeyShape::Linear);
    e->addKey(0.5f, l, KeyShape::Linear);
    e->addKey(0.4f, l + kGreetBurstBeats, KeyShape::Linear);
    e->addKey(0.125f, l + kGreetFadeBeats - 0.25f, KeyShape::Linear);
    e->addKey(0.0f, l + kGreetFadeBeats, KeyShape::Linear);
    return e;
}

Ref<Envelope> makeGreetExplodeEnvelope(float l)
{
    Ref<Envelope> e = makeRef<Envelope>();
    e->addKey(1.0f, l, KeyShape::Linear);
    e->addKey(0.0f, l + kGreetGoneBeats, KeyShape::Linear);
    return e;
}

ElectricChairGreetModel::ElectricChairGreetModel(const MeshBin& bin, const Ref<Program>& program, float lastKey)
    : bin_(bin), program_(program), alphaEnvelope_(makeGreetAlphaEnvelope(lastKey)),
      explodeEnvelope_(makeGreetExplodeEnvelope(lastKey))
{
}

void ElectricChairGreetModel::update(float beat)
{
    alpha_ = alphaEnvelope_->evaluate(beat) + 0.01f * Perlin::instance().noise1(beat);
    const float e = explodeEnvelope_->evaluate(beat);
    // Raising e to the fourth power means e = 0.5 already gives explode 0.9375, so most of the
    // flying apart happens early.
    explode_ = 1.0f - e * e * e * e;
}

float wrapUnit(float v)
{
    // For example, 2.3 gives 2.3 - 2·1 = 0.3, -1.2 gives -1.2 + 2 = 0.8, and 1 gives -1.
    return v - 2.0f * std::floor((v + 1.0f) * 0.5f);
}

void ElectricChairGreetModel::draw(Device& device, float)
{
    RasterState twoSided;
    twoSided.cullEnabled = false;
    device.applyRasterState(twoSided);
    const Vector3& world = transform().worldPosition;
    // The wrapped world x and z give each greeting its own explode and twist direction; Twist
    // takes them swapped.
    const float wx = wrapUnit(world.x), wz = wrapUnit(world.z);
    const Program* program = program_.get();
    setUniform1f(program, "Alpha", alpha_);
    setUniform4f(program, "Explode", wx, 0.5f, wz, explode_);
    setUniform4f(program, "Twist", wz, -0.5f, wx, 0.75f);
    drawIndexRange(device, bin_, {bin_.first, bin_.count});
    device.applyRasterState(RasterState());
}

void ElectricChairGreetLightController::update(Node& node, float beat)
{
    // This controller must sit on a Light node.
    auto& light = static_cast<Light&>(node);
    if (beat < start_ || beat > end_) {
        light.setIntensity(0.0f);
        return;
    }
    const float d = std::clamp((beat - start_) * (1.0f / kGreetLightRise), 0.0f, 1.0f);
    // Smoothstep of d: d = 0.25 gives 0.15625 and d = 0.5 gives 0.5.
    light.setIntensity(d * d * (3.0f - 2.0f * d));
}

} // namespace orvo::electricchair
