#pragma once

#include "scene/Node.h"

namespace corvane {

// The kinds of light; a light's node code is NodeKind::Light + its kind.
enum class LightKind : int32_t {
    Directional = 0,
    Point = 1,
    Spot = 2,
    Area = 3,
    Cube = 5,
    Ambient = 6,
};

// A light node: placed like any node, collected by the deferred pipeline by
// its code. The colour is multiplied by the intensity.
class Light : public Node {
public:
    LightKind lightKind() const { return static_cast<LightKind>(NodeKind::lightKind(kind())); }

    const Vector3& colour() const { return colour_; }
    void setColour(const Vector3& colour) { colour_ = colour; }
    float intensity() const { return intensity_; }
    void setIntensity(float intensity) { intensity_ = intensity; }

protected:
    explicit Light(LightKind kind) : Node(NodeKind::Light + static_cast<int32_t>(kind)) {}

private:
    Vector3 colour_{0, 0, 0};
    float intensity_ = 0.0f;
};

// A light with a radius: of influence for the local kinds, of the shadow
// volume for directional lights.
class RadiusLight : public Light {
public:
    float radius() const { return radius_; }
    void setRadius(float radius) { radius_ = radius; }

protected:
    explicit RadiusLight(LightKind kind, float radius = 0.0f) : Light(kind), radius_(radius) {}

private:
    float radius_;
};

// Lights along the node's world rotation; radius is the half-size of its
// orthographic shadow volume.
class DirectionalLight : public RadiusLight {
public:
    DirectionalLight() : RadiusLight(LightKind::Directional) {}
};

// Lights from the node's world position out to its radius.
class PointLight : public RadiusLight {
public:
    PointLight() : RadiusLight(LightKind::Point) {}
    PointLight(const Vector3& colour, float intensity, float radius) : RadiusLight(LightKind::Point, radius)
    {
        setColour(colour);
        setIntensity(intensity);
    }
};

class SpotLight : public RadiusLight {
public:
    SpotLight() : RadiusLight(LightKind::Spot) {}
    const float* spotParams() const { return spotParams_; }
    void setSpotParams(float a, float b)
    {
        spotParams_[0] = a;
        spotParams_[1] = b;
    }

private:
    float spotParams_[2] = {0.0f, 0.0f};
};

class AreaLight : public RadiusLight {
public:
    AreaLight() : RadiusLight(LightKind::Area) {}
};

// A point light whose colour is modulated by a cube map oriented by the
// node's world matrix.
class CubeLight : public RadiusLight {
public:
    CubeLight() : RadiusLight(LightKind::Cube) {}
};

// Constant light over the whole screen.
class AmbientLight : public Light {
public:
    AmbientLight() : Light(LightKind::Ambient) {}
};

} // namespace corvane
