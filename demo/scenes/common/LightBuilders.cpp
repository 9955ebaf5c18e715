/*
 * Turns each builder's values into its light, setting only the transform parts that light uses.
 */
#include "scenes/common/LightBuilders.h"

namespace orvo {

using namespace corvane;

Ref<DirectionalLight> SunBuilder::build() const
{
    Ref<DirectionalLight> sun = makeRef<DirectionalLight>();
    sun->setColour(colour_);
    sun->setIntensity(intensity_);
    sun->setRadius(radius_);
    // Rotate alone, so the sun has a direction but no position.
    sun->transform().mode = TransformMode::Rotate;
    sun->transform().rotation = rotation_;
    return sun;
}

Ref<PointLight> PointLightBuilder::build() const
{
    Ref<PointLight> light = makeRef<PointLight>(colour_, intensity_, radius_);
    // Translate alone: a point light is placed but not turned.
    light->transform().mode = TransformMode::Translate;
    light->transform().position = position_;
    return light;
}

} // namespace orvo
