/*
 * Implements the per-item controllers. Each constructor converts the scene file's envelopes from
 * seconds to beats. The rising cylinders and the walls also build a second envelope, a spin that
 * runs from the driving envelope's first key to one beat after its last. Each update evaluates its
 * envelopes at the beat and writes visibility, scale, position or rotation into the node's
 * transform. The cube light controller also writes its position into a shared emitter slot
 * whenever the sparks' simulation calls aimSparks with a step time.
 */
#include "scenes/cylinderworld/CylinderWorldControllers.h"

namespace orvo::cylinderworld {

using namespace corvane;

namespace {

constexpr float kFullTurn = 6.2831855f;

// An envelope from the scene file, its key times in beats from now on.
Ref<Envelope> inBeats(const Ref<Envelope>& envelope)
{
    // The envelope itself is converted and returned, not a copy, so callers that hold the same
    // reference see beat times too.
    envelope->convertSecondsToBeats();
    return envelope;
}

// A turn of `from` radians at `start` that slows to rest (0) at `end`.
Ref<Envelope> spinToRest(float from, float start, float end)
{
    Ref<Envelope> spin = makeRef<Envelope>();
    // Only two keys, so the envelope runs from `from` to 0. Tension 1 on the end key flattens the
    // curve as it arrives, which makes the turn come to rest rather than stop abruptly.
    spin->addKey(from, start, KeyShape::TCB)->tension = -1.0f;
    spin->addKey(0.0f, end, KeyShape::TCB)->tension = 1.0f;
    return spin;
}

} // namespace

// grow_ is declared before spin_, so it is already in beats when spin_ reads its keys. For
// example, grow keys at 130 and 134 give a spin from a full turn at 130 to 0 at 135. grow must
// have keys, since its first and last key are read directly.
ConcreteCylinderController::ConcreteCylinderController(const Ref<Envelope>& grow)
    : grow_(inBeats(grow)), spin_(spinToRest(kFullTurn, grow_->firstKey()->time, grow_->lastKey()->time + 1.0f))
{
}

void ConcreteCylinderController::update(Node& node, float time)
{
    const float g = grow_->evaluate(time);
    // A grow of exactly 0 hides the cylinder instead of drawing it flat.
    node.setVisible(g > 0.0f);
    node.transform().scale.y = g;
    node.transform().rotation.x = spin_->evaluate(time);
}

Wall2CylinderController::Wall2CylinderController(const Ref<Envelope>& height)
    : height_(inBeats(height)),
      spin_(spinToRest(-kFullTurn, height_->firstKey()->time, height_->lastKey()->time + 1.0f))
{
}

void Wall2CylinderController::update(Node& node, float time)
{
    // Visibility depends only on the time, not on the height value, unlike the concrete cylinder.
    node.setVisible(time >= start());
    node.transform().position.y = height_->evaluate(time);
    node.transform().rotation.x = spin_->evaluate(time);
}

GroundCylinderController::GroundCylinderController(const Ref<Envelope>& roll) : roll_(inBeats(roll)) {}

void GroundCylinderController::update(Node& node, float time)
{
    // Only this one rotation component is written; position and scale keep what the item node was
    // given.
    node.transform().rotation.y = roll_->evaluate(time);
}

CubeCylinderController::CubeCylinderController(const Ref<Envelope> channels[6])
{
    for (int32_t i = 0; i < 6; ++i)
        channels_[i] = inBeats(channels[i]);
}

void CubeCylinderController::update(Node& node, float time)
{
    NodeTransform& t = node.transform();
    t.position = Vector3(channels_[0]->evaluate(time), channels_[1]->evaluate(time), channels_[2]->evaluate(time));
    // The whole rotation vector is replaced, so x and z are reset to 0 on every update.
    t.rotation = Vector3(0.0f, -channels_[4]->evaluate(time), 0.0f);
}

CubeLightCylinderController::CubeLightCylinderController(const Ref<Envelope> channels[6],
                                                         DualPointEmitter* emitter, int32_t index)
    : emitter_(emitter), index_(index)
{
    for (int32_t i = 0; i < 6; ++i)
        channels_[i] = inBeats(channels[i]);
}

Vector3 CubeLightCylinderController::positionAt(float time) const
{
    return Vector3(channels_[0]->evaluate(time), channels_[1]->evaluate(time), channels_[2]->evaluate(time));
}

void CubeLightCylinderController::update(Node& node, float time)
{
    NodeTransform& t = node.transform();
    t.position = positionAt(time);
    // All three angles are negated here, while the cube negates only the pitch.
    t.rotation = Vector3(-channels_[3]->evaluate(time), -channels_[4]->evaluate(time), -channels_[5]->evaluate(time));
}

void CubeLightCylinderController::aimSparks(float stepTime) const
{
    // The position is evaluated at stepTime rather than read from the node, because a simulation
    // step can fall between frame updates.
    emitter_->points[index_] = positionAt(stepTime);
}

} // namespace orvo::cylinderworld
