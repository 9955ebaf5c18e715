/*
 * Makes the bare camera from the builder's field of view and planes; the templated build in the
 * header then adds the controller over the camera item's channels.
 */
#include "scenes/common/CameraBuilder.h"

namespace orvo {

using namespace corvane;

Ref<Camera> CameraBuilder::build() const
{
    Ref<Camera> camera = makeRef<Camera>();
    camera->setFieldOfView(fieldOfView_);
    camera->setNearPlane(nearPlane_);
    camera->setFarPlane(farPlane_);
    camera->transform().mode = TransformMode::Translate | TransformMode::Rotate;
    return camera;
}

} // namespace orvo
