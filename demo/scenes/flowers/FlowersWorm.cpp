#include "scenes/flowers/FlowersWorm.h"

#include "scene/Light.h"
#include "scenes/flowers/Cues.h"

#include <algorithm>
#include <memory>

namespace orvo::flowers {

using namespace corvane;

namespace {

// 0 below 0, 1 above 1, smooth in between.
float smoothStep(float x)
{
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

} // namespace

FlowersWorm::FlowersWorm(const Ref<Worm>& worm, EnvelopePath path)
    : firstKeyTime_(path.firstKeyTime()), lastKeyTime_(path.lastKeyTime()),
      span_(lastKeyTime_ - firstKeyTime_), worm_(worm)
{
    worm_->uScale = 1.0f;
    worm_->vScale = std::max(span_ / 5.0f, 0.0001f);
    worm_->shapeA = worm_->shapeB = worm_->shapeM = 1.0f;
    worm_->shapeN1 = worm_->shapeN2 = worm_->shapeN3 = 1.0f;
    worm_->profileScale = 0.03125f;
    worm_->ringVertices = 8;
    worm_->segmentsPerUnit = 8;
    worm_->init(span_);
    worm_->setFunctor(std::make_unique<FlowersWormFunc>(std::move(path)));
}

void FlowersWorm::update(float beat)
{
    if (beat < firstKeyTime_) {
        setVisible(false);
        complete_ = false;
        return;
    }
    setVisible(true);
    if (beat <= lastKeyTime_) {
        worm_->update(std::max(beat - firstKeyTime_, kMinWormLength), beat);
        complete_ = beat == lastKeyTime_;
    } else if (!complete_) {
        worm_->update(std::max(span_, kMinWormLength), lastKeyTime_);
        complete_ = true;
    }
}

void FlowersWorm::draw(Device& device, float)
{
    worm_->drawCurrentMesh(device);
}

float FlowersPointLightController::level(float beat) const
{
    if (beat < start_)
        return 0.0f;
    if (beat < start_ + kWormLightFade)
        return smoothStep((beat - start_) / kWormLightFade);
    if (beat > end_ - kWormLightFade)
        return smoothStep(1.0f - (beat - (end_ - kWormLightFade)) / kWormLightFade);
    return 1.0f;
}

void FlowersPointLightController::update(Node& node, float beat)
{
    auto& light = static_cast<Light&>(node);
    light.transform().position = path_.at(beat + kWormLightLead);
    light.setIntensity(3.0f * level(beat));
}

} // namespace orvo::flowers
