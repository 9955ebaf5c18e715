#pragma once

#include "core/Ref.h"
#include "renderer/DeferredScenePart.h"
#include "scene/Envelope.h"

#include <string>

namespace orvo::outro {

// The demo's farewell, beats 560-632: two glowing trails wind over a night
// courtyard (cobbles and flagstones) around a cube-mapped object; each
// trail carries a worm, a particle stream and a swarm of circling cubes and
// is lined with 48 small lights; thirteen lights flicker about the yard;
// from 600.5 four spline shapes grow out of the ground and fold back from
// 620. Content: "content/scenes/outro.lws" (items 5 and 6 the paths, 7-19
// the flickering lights, the camera last) and "outro-1.rmsh" (bins 0, 1 the
// grounds, 2-5 the spline shapes, 6 the cube-mapped object); OutroNodes
// makes the tree. Glow and streaks on, no drawing hooks, no shadow light.
class Outro : public DeferredScenePart {
public:
    static constexpr const char* kSceneFile = "content/scenes/outro.lws";
    static constexpr const char* kModel = "outro-1.rmsh";
    static constexpr int32_t kMinimumItems = 21;
    static constexpr int32_t kMinimumBins = 7;

    // sceneFile: the scene file to build from (tests give damaged ones).
    explicit Outro(std::string sceneFile = kSceneFile);
    corvane::Ref<corvane::Scene> buildScene() override;
    void update(float beat) override;

    // The focus distance curve, built in beats; depth of field is kept off
    // and the curve only feeds dofParams.
    const corvane::Ref<corvane::Envelope>& focusEnvelope() const { return focusEnvelope_; }

private:
    std::string sceneFile_;
    corvane::Ref<corvane::Envelope> focusEnvelope_;
};

} // namespace orvo::outro
