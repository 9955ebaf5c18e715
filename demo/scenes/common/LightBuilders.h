#pragma once

#include "core/Ref.h"
#include "core/Vector3.h"
#include "scene/Light.h"

namespace orvo {

// Makes a directional light, the sun of a scene: white, at full intensity,
// radius 11, facing along heading, pitch and bank 0 unless set otherwise.
// A sun that casts shadows is also handed to addShadowLight.
//
//     tree.append(SunBuilder().intensity(0.15f).radius(8.0f).rotation({-0.13f, -1.36f, 0.0f}).build());
class SunBuilder {
public:
    SunBuilder& colour(const corvane::Vector3& rgb)
    {
        colour_ = rgb;
        return *this;
    }
    SunBuilder& intensity(float value)
    {
        intensity_ = value;
        return *this;
    }
    SunBuilder& radius(float value)
    {
        radius_ = value;
        return *this;
    }
    // Heading, pitch and bank in radians.
    SunBuilder& rotation(const corvane::Vector3& headingPitchBank)
    {
        rotation_ = headingPitchBank;
        return *this;
    }
    corvane::Ref<corvane::DirectionalLight> build() const;

private:
    corvane::Vector3 colour_{1.0f, 1.0f, 1.0f};
    float intensity_ = 1.0f;
    float radius_ = 11.0f;
    corvane::Vector3 rotation_{0.0f, 0.0f, 0.0f};
};

// Makes a point light: white, at full intensity, radius 1, at the origin of
// its parent unless set otherwise.
//
//     flower->addChild(PointLightBuilder().colour(kWarm).intensity(5.0f).radius(0.45f).position(p).build());
class PointLightBuilder {
public:
    PointLightBuilder& colour(const corvane::Vector3& rgb)
    {
        colour_ = rgb;
        return *this;
    }
    PointLightBuilder& intensity(float value)
    {
        intensity_ = value;
        return *this;
    }
    PointLightBuilder& radius(float value)
    {
        radius_ = value;
        return *this;
    }
    PointLightBuilder& position(const corvane::Vector3& where)
    {
        position_ = where;
        return *this;
    }
    corvane::Ref<corvane::PointLight> build() const;

private:
    corvane::Vector3 colour_{1.0f, 1.0f, 1.0f};
    float intensity_ = 1.0f;
    float radius_ = 1.0f;
    corvane::Vector3 position_{0.0f, 0.0f, 0.0f};
};

} // namespace orvo
