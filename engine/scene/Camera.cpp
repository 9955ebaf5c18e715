/*
 * Builds the camera's projection and view matrices from its field of view, clip planes and
 * transform.
 */
#include "scene/Camera.h"

#include <cmath>

namespace corvane {

void Camera::computeMatrices(float aspect)
{
    const float n = nearPlane_, f = farPlane_;
    // 0.017453292 converts degrees to radians; e.g. 45 degrees with near 1 gives top ≈ 0.414.
    float top = std::tan(fieldOfView_ / 2.0f * 0.017453292f) * n;
    float right = top * aspect;
    projection_ = Matrix4(n / right, 0.0f, 0.0f, 0.0f,
                          0.0f, n / top, 0.0f, 0.0f,
                          0.0f, 0.0f, -(f + n) / (f - n), -2.0f * f * n / (f - n),
                          0.0f, 0.0f, -1.0f, 0.0f);

    const NodeTransform& t = transform();
    Matrix4 eye = NodeTransform::rotationMatrix(t.rotation);
    eye.setTranslation(t.position);
    view_ = eye.rigidInverse();
}

} // namespace corvane
