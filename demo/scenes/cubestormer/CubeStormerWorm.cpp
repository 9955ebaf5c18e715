/*
 * Wraps a Worm mesh built along an x, y, z envelope path. It is shown only between the path's
 * first and last key.
 */
#include "scenes/cubestormer/CubeStormerWorm.h"

#include <memory>

namespace orvo {

using namespace corvane;

CubeStormerWormFunc::CubeStormerWormFunc(const Ref<Envelope>& x, const Ref<Envelope>& y, const Ref<Envelope>& z)
{
    path_.x = x;
    path_.y = y;
    path_.z = z;
    // Key times are converted to beats once here, and null axes are skipped.
    for (const Ref<Envelope>* e : {&path_.x, &path_.y, &path_.z})
        if (*e)
            (*e)->convertSecondsToBeats();
}

CubeStormerWorm::CubeStormerWorm(const Ref<Envelope>& x, const Ref<Envelope>& y, const Ref<Envelope>& z)
{
    auto functor = std::make_unique<CubeStormerWormFunc>(x, y, z);
    firstKeyTime_ = functor->path().firstKeyTime();
    lastKeyTime_ = functor->path().lastKeyTime();
    const float length = lastKeyTime_ - firstKeyTime_;

    worm_ = makeRef<Worm>();
    worm_->setFunctor(std::move(functor));
    worm_->uScale = 1.0f;
    // A one-key path has length 0, so vScale is clamped to 0.0001.
    worm_->vScale = length > 0.0001f ? length : 0.0001f;
    worm_->shapeA = worm_->shapeB = worm_->shapeM = 1.0f;
    worm_->shapeN1 = worm_->shapeN2 = worm_->shapeN3 = 1.0f;
    worm_->profileScale = 0.15f;
    worm_->ringVertices = 8;
    worm_->segmentsPerUnit = 16;
    worm_->init(length);
}

void CubeStormerWorm::update(float beat)
{
    // Both ends count as visible here, unlike the worm light's open interval.
    if (beat < firstKeyTime_ || beat > lastKeyTime_) {
        setVisible(false);
        return;
    }
    setVisible(true);
    worm_->update(kLength, beat);
}

void CubeStormerWorm::draw(Device& device, float)
{
    // The beat is unused; the mesh from the last update is drawn.
    worm_->drawCurrentMesh(device);
}

} // namespace orvo
