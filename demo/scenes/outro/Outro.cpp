/*
 * Runs the outro part. The constructor fills a focus curve keyed in beats. `buildScene` loads the
 * scene file and has OutroNodes hang every group in the tree. `update` turns on glow and streaks,
 * feeds the focus into dofParams and then hands the beat to the base part.
 */
#include "scenes/outro/Outro.h"

#include "scenes/common/SceneTree.h"
#include "scenes/outro/OutroNodes.h"

#include <utility>

namespace orvo::outro {

using namespace corvane;

Outro::Outro(std::string sceneFile) : sceneFile_(std::move(sceneFile)), focusEnvelope_(makeRef<Envelope>())
{
    // The keys come in pairs an eighth of a beat apart, such as 567.875 and 568, so the focus
    // changes value right at those beats.
    const struct {
        float value, beat;
        KeyShape shape;
    } keys[] = {
        {3, 560, KeyShape::Stepped},     {5, 567.875f, KeyShape::Linear}, {4.5f, 568, KeyShape::Stepped},
        {6, 575.875f, KeyShape::Linear}, {4, 576, KeyShape::Stepped},     {8, 580, KeyShape::Linear},
        {6, 582, KeyShape::Linear},      {10, 583.875f, KeyShape::Linear}, {9, 584, KeyShape::Stepped},
        {8, 591.875f, KeyShape::Linear}, {6, 592, KeyShape::Stepped},     {6.5f, 597, KeyShape::Linear},
        {7, 602, KeyShape::Linear},      {12, 605, KeyShape::Stepped},
    };
    for (const auto& k : keys)
        focusEnvelope_->addKey(k.value, k.beat, k.shape);
}

Ref<Scene> Outro::buildScene()
{
    SceneContent content;
    SceneTree tree;
    // A failed load still goes through `finish`, so the fault recorded in `content` is reported
    // the same way as on success.
    if (!content.loadScene(sceneFile_, kMinimumItems))
        return tree.finish(content);
    OutroNodes nodes(content, tree, content.mesh(kModel, kMinimumBins));
    // The calls run in this order, which sets the order of the top-level chain of nodes.
    nodes.addCamera();          // the last item
    nodes.addAmbientLight();
    nodes.addFlickeringLights(); // items 7-19
    nodes.addSwarms();           // items 5, 6
    nodes.addPathLights();       // items 5, 6
    nodes.addGrounds();          // bins 0, 1, with the streams of items 5, 6
    nodes.addWorms();            // items 5, 6
    nodes.addMirroredObject();   // bin 6
    nodes.addSplineShapes();     // bins 4, 5, 2, 3
    return tree.finish(content);
}

void Outro::update(float beat)
{
    glowEnabled = true;
    streaksEnabled = true;
    depthOfField = false;
    // At beat 560 the focus is 3, which gives dofParams 1, 3 and 4.5.
    const float f = focusEnvelope_->evaluate(beat);
    dofParams[0] = 1.0f;
    dofParams[1] = f;
    dofParams[2] = f + 1.5f;
    DeferredScenePart::update(beat);
}

} // namespace orvo::outro
