/*
 * Builds a worm tube along an envelope path and, each beat, sets its length and visibility. The
 * worm either keeps a fixed length or grows with the stretch of path covered so far.
 */
#include "effects/PathWorm.h"

#include <algorithm>
#include <memory>

namespace orvo {

using namespace corvane;

PathWorm::PathWorm(EnvelopePath path, const PathWormStyle& style, Ref<Worm> worm)
    : firstKeyTime_(path.firstKeyTime()), lastKeyTime_(path.lastKeyTime()), span_(lastKeyTime_ - firstKeyTime_),
      length_(style.length_), growing_(style.growing_), worm_(worm ? std::move(worm) : makeRef<Worm>())
{
    worm_->uScale = 1.0f;
    // Example: a span of 12 beats with textureEvery 4 gives a v scale of 3; the floor keeps the
    // scale above zero.
    worm_->vScale = style.textureScale_ > 0.0f ? style.textureScale_ : std::max(span_ / style.textureEvery_, 0.0001f);
    worm_->shapeA = worm_->shapeB = worm_->shapeM = 1.0f;
    worm_->shapeN1 = worm_->shapeN2 = worm_->shapeN3 = 1.0f;
    worm_->profileScale = style.radius_;
    worm_->ringVertices = 8;
    worm_->segmentsPerUnit = style.segmentsPerUnit_;
    worm_->init(style.maxLength_ > 0.0f ? style.maxLength_ : span_);
    worm_->setFunctor(std::make_unique<EnvelopeWormFunctor>(std::move(path)));
}

void PathWorm::update(float beat)
{
    if (!growing_) {
        const bool shown = firstKeyTime_ <= beat && beat <= lastKeyTime_;
        setVisible(shown);
        if (shown)
            worm_->update(length_, beat);
        return;
    }
    if (beat < firstKeyTime_) {
        setVisible(false);
        complete_ = false;
        return;
    }
    setVisible(true);
    if (beat <= lastKeyTime_) {
        // Example: with keys 4..10 and a minimum of 2, beat 5 gives length 2 and beat 9 gives
        // length 5.
        worm_->update(std::max(beat - firstKeyTime_, length_), beat);
        complete_ = beat == lastKeyTime_;
    } else if (!complete_) {
        // Built once at the last key's time; later frames leave the mesh as it is until a beat
        // before the first key resets complete_.
        worm_->update(std::max(span_, length_), lastKeyTime_);
        complete_ = true;
    }
}

void PathWorm::draw(Device& device, float) { worm_->drawCurrentMesh(device); }

} // namespace orvo
