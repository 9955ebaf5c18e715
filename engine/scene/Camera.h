#pragma once

#include "scene/Node.h"

namespace corvane {

// The node a scene is seen through. Its view comes from its own transform
// components (position, then rotation), not from its world matrix, so a
// camera lives at the top level of a scene.
class Camera : public Node {
public:
    Camera() : Node(NodeKind::Camera) {}

    // Rebuilds the perspective projection for the aspect ratio (width over
    // height) and the view, the inverse of T(position) · R(rotation).
    void computeMatrices(float aspect);

    const Matrix4& projection() const { return projection_; }
    const Matrix4& view() const { return view_; }

    float fieldOfView() const { return fieldOfView_; }
    float nearPlane() const { return nearPlane_; }
    float farPlane() const { return farPlane_; }
    void setFieldOfView(float degrees) { fieldOfView_ = degrees; }
    void setNearPlane(float distance) { nearPlane_ = distance; }
    void setFarPlane(float distance) { farPlane_ = distance; }

private:
    Matrix4 projection_;
    Matrix4 view_;
    float fieldOfView_ = 45.0f; // vertical, in degrees
    float nearPlane_ = 1.0f;
    float farPlane_ = 256.0f;
};

} // namespace corvane
