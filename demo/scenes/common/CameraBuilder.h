#pragma once

#include "core/Ref.h"
#include "scene/Camera.h"
#include "scene/Envelope.h"
#include "scenes/common/SceneContent.h"

namespace orvo {

// Makes a scene's camera: a perspective of 45 degrees from 0.5 to 64 units
// unless set otherwise, moved and turned by a controller over the camera
// item's channels 0-5 (the last item of the scene file):
//
//     tree.append(CameraBuilder().fieldOfView(55.0f).nearPlane(1.0f).build<SceneFileCameraController>(content));
class CameraBuilder {
public:
    CameraBuilder& fieldOfView(float degrees)
    {
        fieldOfView_ = degrees;
        return *this;
    }
    CameraBuilder& nearPlane(float distance)
    {
        nearPlane_ = distance;
        return *this;
    }
    CameraBuilder& farPlane(float distance)
    {
        farPlane_ = distance;
        return *this;
    }

    // The camera, driven by a `Control` made from the camera item's six
    // channels (each missing one recorded in `content`).
    template <class Control>
    corvane::Ref<corvane::Camera> build(SceneContent& content) const
    {
        corvane::Ref<corvane::Envelope> channels[6];
        content.channels6(content.cameraIndex(), channels);
        corvane::Ref<corvane::Camera> camera = build();
        camera->addController(corvane::makeRef<Control>(channels));
        return camera;
    }
    // The camera without a controller.
    corvane::Ref<corvane::Camera> build() const;

private:
    float fieldOfView_ = 45.0f;
    float nearPlane_ = 0.5f;
    float farPlane_ = 64.0f;
};

} // namespace orvo
