/*
 * Builds each pipe's travel envelope and uses it to place the pipe's bulge and light. The envelope
 * maps a beat to a path time. The model stores that path point as the shader's "Bulge" in update
 * and sends it in draw, so update must come first. The light controller follows the same point,
 * shifted by its offset.
 */
#include "scenes/electricchair/ElectricChairPipes.h"

#include "effects/Worm.h"
#include "renderer/Uniforms.h"
#include "scene/Light.h"
#include "scenes/electricchair/Cues.h"

namespace orvo::electricchair {

using namespace corvane;

Ref<Envelope> makePipeTravelEnvelope(float t0, float t1, int32_t j)
{
    Ref<Envelope> e = makeRef<Envelope>();
    const float start = kPipeRunStart + static_cast<float>(j);
    e->addKey(t0, start, KeyShape::Linear);
    e->addKey(t1, start + kPipeRunBeats, KeyShape::Linear);
    e->setBehaviours(Behaviour::Constant, Behaviour::Repeat);
    return e;
}

void ElectricChairPipeModel::update(float beat)
{
    const Vector3 p = path_.at(travel_->evaluate(beat));
    bulge_[0] = p.x;
    bulge_[1] = p.y;
    bulge_[2] = p.z;
    bulge_[3] = kBulgeSize;
}

void ElectricChairPipeModel::draw(Device& device, float)
{
    setUniform4f(program_.get(), "Bulge", bulge_[0], bulge_[1], bulge_[2], bulge_[3]);
    drawIndexedMesh(device, *mesh_);
}

void ElectricChairPipeLightController::update(Node& node, float beat)
{
    auto& light = static_cast<Light&>(node);
    const EnvelopeKey* first = travel_->firstKey();
    // The light stays dark before the envelope's first key; with no key at all it is lit from the
    // start.
    light.setIntensity(first && beat < first->time ? 0.0f : kIntensity);
    node.transform().position = path_.at(travel_->evaluate(beat)) + offset_;
}

} // namespace orvo::electricchair
