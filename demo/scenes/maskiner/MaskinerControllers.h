#pragma once

#include "core/Ref.h"
#include "effects/EnvelopePath.h"
#include "scene/Envelope.h"
#include "scene/Node.h"
#include "scene/SceneFileCameraController.h"

// The controllers of the Maskiner scene. All but PipeLightController take
// scene-file channels and turn their key times from seconds into beats as
// they are built (once per envelope).
namespace orvo::maskiner {

// The camera, flown by the scene file's camera item.
class MaskinerCamera : public corvane::SceneFileCameraController {
public:
    using SceneFileCameraController::SceneFileCameraController;
};

// Swings a hammer: pitch = -channel 4 of its item (positive values lower
// the head onto the anvil).
class MaskinerHammerController : public corvane::Controller {
public:
    explicit MaskinerHammerController(const corvane::Ref<corvane::Envelope>& pitch);
    void update(corvane::Node& node, float time) override;

private:
    corvane::Ref<corvane::Envelope> pitch_;
};

// Pumps a piston: its height is channel 1 of its item.
class MaskinerPistonController : public corvane::Controller {
public:
    explicit MaskinerPistonController(const corvane::Ref<corvane::Envelope>& y);
    void update(corvane::Node& node, float time) override;

private:
    corvane::Ref<corvane::Envelope> y_;
};

// Moves the text along channels 0 to 2 of its item.
class MaskinerTextController : public corvane::Controller {
public:
    explicit MaskinerTextController(EnvelopePath path);
    void update(corvane::Node& node, float time) override;

private:
    EnvelopePath path_;
};

// Carries a pipe's orange light along the pipe's path (already in beats),
// at the place the pipe's flow gives, a little above the pipe's axis.
class PipeLightController : public corvane::Controller {
public:
    static constexpr float kLift = 0.1f;

    PipeLightController(EnvelopePath path, const corvane::Ref<corvane::Envelope>& flow);
    void update(corvane::Node& node, float time) override;

private:
    EnvelopePath path_;
    corvane::Ref<corvane::Envelope> flow_;
};

// A pipe's path: channels 0 to 2 of a pipe item, turned into beats when
// they are handed over.
class MaskinPipeFunctor : public EnvelopePipeFunctor {
public:
    explicit MaskinPipeFunctor(EnvelopePath path);
};

} // namespace orvo::maskiner
