/*
 * Wraps a Worm whose functor follows a path, sized by the path's key span. It is shown and
 * advanced only between the first and last key times.
 */
#include "scenes/outro/OutroWorm.h"

namespace orvo {

using namespace corvane;

OutroWorm::OutroWorm(const EnvelopePath& path)
    : firstKeyTime_(path.firstKeyTime()), lastKeyTime_(path.lastKeyTime()), worm_(makeRef<Worm>())
{
    worm_->setFunctor(std::make_unique<EnvelopeWormFunctor>(path));
    const float span = lastKeyTime_ - firstKeyTime_;
    worm_->uScale = 1.0f;
    // The 0.0001 floor keeps vScale positive for a path whose keys share one time.
    worm_->vScale = span > 0.0001f ? span : 0.0001f;
    worm_->shapeA = worm_->shapeB = worm_->shapeM = 1.0f;
    worm_->shapeN1 = worm_->shapeN2 = worm_->shapeN3 = 1.0f;
    worm_->profileScale = 0.45f;
    worm_->ringVertices = 8;
    worm_->segmentsPerUnit = 16;
    worm_->init(span);
}

void OutroWorm::update(float beat)
{
    const bool shown = firstKeyTime_ <= beat && beat <= lastKeyTime_;
    setVisible(shown);
    // The worm is advanced only while shown, so `draw` uses the mesh from the last visible update.
    if (shown)
        worm_->update(kLength, beat);
}

void OutroWorm::draw(Device& device, float) { worm_->drawCurrentMesh(device); }

} // namespace orvo
