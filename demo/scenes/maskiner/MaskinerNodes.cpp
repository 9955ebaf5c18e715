/*
 * Builds the Maskiner scene's nodes from the items read from the scene file and the bins of its
 * mesh. addMachines must run before addHammers, addPistons and addText, because it sets geometry_
 * and model_, which every material made by addMaterial hangs under. addPipes builds each pipe's
 * mesh, its strike-driven flow, its bulge model, its travelling light and, for thin pipes, a
 * particle stream, and returns them in MaskinerPipes for addHand, addStreams and the scene's draw
 * hooks. Faults found on the way are recorded in the SceneContent, and the pipe loops stop once it
 * is no longer ok.
 */
#include "scenes/maskiner/MaskinerNodes.h"

#include "effects/Pipe.h"
#include "scene/Light.h"
#include "scenes/common/CameraBuilder.h"
#include "scenes/common/LightBuilders.h"
#include "scenes/common/SubModelBuilder.h"
#include "scenes/maskiner/MaskinerControllers.h"
#include "scenes/maskiner/Cues.h"
#include "scenes/maskiner/MaskinerDrawables.h"
#include "scenes/maskiner/Maskiner.h"
#include "scenes/maskiner/SplineEmitter.h"
#include "scenes/maskiner/StrikeFlow.h"

#include <memory>
#include <string>

namespace orvo::maskiner {

using namespace corvane;

namespace {

// Index 0 is the thick pipe and index 1 the thin one, matching the thin flag used in addPipes.
constexpr float kPipeRadius[2] = {0.03125f, 0.015625f}; // thick, thin
constexpr float kBulgeSize[2] = {0.5f, 0.25f};
// Thin pipe k's flow lags by k times this: machine 3 lags 0.75.
constexpr float kThinPipeLag = 0.25f; // per machine
const Vector3 kPipeLightColour{0.9372549f, 0.42352942f, 0.07058824f};
constexpr float kPipeLightIntensity = 10.0f;
constexpr float kPipeLightRadius = 0.5f;
constexpr int32_t kStreamParticles = 256;

// The hall's fixed lamps: position and radius.
struct HallLamp {
    Vector3 position;
    float radius;
};
// Seven fixed lamps, each appended as its own point light.
const HallLamp kHallLamps[7] = {
    {{-3.8f, 1.62f, 5.63f}, 5.5f}, {{3.93f, 1.62f, 5.63f}, 5.5f}, {{0.058f, 1.62f, -0.76f}, 5.0f},
    {{-3.93f, 1.62f, -0.7f}, 5.0f}, {{3.93f, 1.62f, -0.77f}, 5.0f}, {{0.058f, 1.62f, 8.77f}, 10.0f},
    {{0.058f, 2.62f, -6.0f}, 4.0f},
};
const Vector3 kHallLampColour{0.9f, 0.95f, 1.0f};

} // namespace

MaskinerNodes::MaskinerNodes(SceneContent& content, SceneTree& tree, const Ref<Mesh>& mesh, const SceneItems& items)
    : content_(content), tree_(tree), mesh_(mesh), items_(items)
{
}

// The camera's near plane is set to 1.
void MaskinerNodes::addCamera() { tree_.append(CameraBuilder().nearPlane(1.0f).build<MaskinerCamera>(content_)); }

Ref<SamplerSetNode> MaskinerNodes::addMaterial(const char* diffuse, const char* specular)
{
    // Every material is a child of the machines' model, so this needs model_ from addMachines.
    return addTo(*model_, content_.material(geometry_, {{"diffuse", diffuse}, {"specular", specular}}));
}

void MaskinerNodes::addMachineCopies(const char* diffuse, const char* specular, int32_t bin)
{
    Ref<SamplerSetNode> material = addMaterial(diffuse, specular);
    // Five copies, one per machine, at x = -5.2, -2.6, 0, 2.6 and 5.2.
    for (int32_t i = 0; i < Maskiner::kMachines; ++i)
        material->addChild(SubModelBuilder(content_, mesh_, bin)
                               .mode(TransformMode::Translate)
                               .position({Maskiner::machineX(i), 0.0f, 0.0f})
                               .build());
}

void MaskinerNodes::addMachines()
{
    geometry_ = content_.program("deferred_geometry");
    model_ = addTo(*tree_.addProgram(geometry_), makeRef<Model>(mesh_));
    addMachineCopies("white.png", "white.png", Maskiner::kFrameBin);
    addMachineCopies("sand.jpg", "sand_specular.jpg", Maskiner::kFoundationBin);
    addMachineCopies("metal_wall.jpg", "metal_wall_specular.jpg", Maskiner::kBodyBin);
    addMachineCopies("sand.jpg", "sand_specular.jpg", Maskiner::kBlockBin);
    // The hall is a single copy left at its mesh position.
    addMaterial("metal_wall.jpg", "metal_wall_specular.jpg")
        ->addChild(SubModelBuilder(content_, mesh_, Maskiner::kHallBin).mode(TransformMode::Translate).build());
}

void MaskinerNodes::addHammers()
{
    Ref<SamplerSetNode> hammers = addMaterial("bumpy_metal.jpg", "bumpy_metal_specular.jpg");
    for (int32_t i = 0; i < Maskiner::kMachines; ++i) {
        // The hammer rotates about a pivot at its own height, so the pitch swings its head about
        // that point.
        Ref<SubModel> hammer = SubModelBuilder(content_, mesh_, Maskiner::kHammerBin)
                                   .mode(TransformMode::Translate | TransformMode::Rotate)
                                   .position({Maskiner::machineX(i), Maskiner::kHammerPivotY, 0.0f})
                                   .pivot({0.0f, Maskiner::kHammerPivotY, 0.0f})
                                   .build();
        hammer->addController(makeRef<MaskinerHammerController>(items_.hammerPitch[i]));
        hammers->addChild(hammer);
    }
}

void MaskinerNodes::addPistons()
{
    Ref<SamplerSetNode> pistons = addMaterial("metal_wall.jpg", "metal_wall_specular.jpg");
    for (int32_t j = 0; j < SceneItems::kPistons; ++j) {
        Ref<SubModel> piston = SubModelBuilder(content_, mesh_, Maskiner::kPistonBin)
                                   .mode(TransformMode::Translate)
                                   .position(items_.pistonRest[j])
                                   .build();
        piston->addController(makeRef<MaskinerPistonController>(items_.pistonY[j]));
        pistons->addChild(piston);
    }
}

Ref<Drawable> MaskinerNodes::addText()
{
    Ref<SubModel> text = SubModelBuilder(content_, mesh_, Maskiner::kTextBin).mode(TransformMode::Translate).build();
    text->addController(makeRef<MaskinerTextController>(items_.text));
    addMaterial("orange.png", "white.png")->addChild(text);
    return text;
}

MaskinerPipes MaskinerNodes::addPipes()
{
    MaskinerPipes made;
    Ref<Program> program = content_.program("deferred_geometry_pipes");
    // The pipes get their own program node under the root, with a plain white material.
    Ref<SamplerSetNode> material =
        addTo(*tree_.addProgram(program), content_.material(program, {{"diffuse", "white.png"}, {"specular", "white.png"}}));
    // A pipe is built only from content that is whole so far.
    Ref<Pipe> pipe = makeRef<Pipe>();
    // Eight vertices per ring and 32 segments per unit of path time.
    pipe->ringVertices = 8;
    pipe->segmentsPerUnit = 32;
    // Both loops stop as soon as content_ reports a fault.
    for (int32_t thin = 0; thin < 2 && content_.ok(); ++thin) {
        pipe->profileScale = kPipeRadius[thin];
        for (int32_t k = 0; k < Maskiner::kMachines && content_.ok(); ++k) {
            // The scene item number is used only in the fault message.
            const int32_t item = (thin ? SceneItems::kFirstThinPipe : SceneItems::kFirstThickPipe) + k;
            MaskinPipeFunctor functor(thin ? items_.thinPipe[k] : items_.thickPipe[k]);
            // Each pipe spans the key times of its own path.
            const float start = functor.path.firstKeyTime(), end = functor.path.lastKeyTime();
            Ref<Mesh> pipeMesh = pipe->build(functor, start, end);
            // A pipe that cannot be built records a fault and leaves the inner loop; the outer
            // loop then re-checks content_.
            if (!pipeMesh) {
                content_.fault(content_.scenePath() + ": item " + std::to_string(item) +
                               ": channel 0 spans too little time for a pipe");
                break;
            }
            // The flow comes from the same machine's hammer pitch over the pipe's time span; only
            // thin pipes add their lag.
            Ref<Envelope> flow =
                buildFlow(*items_.hammerPitch[k], start, end, thin ? static_cast<float>(k) * kThinPipeLag : 0.0f);
            // The hand's brightness is taken from the last thick pipe's flow, the fifth machine.
            if (!thin && k == Maskiner::kMachines - 1)
                made.handAlpha = buildHandAlpha(*flow, kHandFull, kHandGone);
            Ref<MaskinerPipeModel> model =
                addTo(*material, makeRef<MaskinerPipeModel>(pipeMesh, program, functor.path, flow, kBulgeSize[thin]));
            Ref<PointLight> light = PointLightBuilder()
                                        .colour(kPipeLightColour)
                                        .intensity(kPipeLightIntensity)
                                        .radius(kPipeLightRadius)
                                        .build();
            // The light shares the pipe's already converted path and flow, so it travels with the
            // bulge.
            light->addController(makeRef<PipeLightController>(functor.path, flow));
            model->addChild(light);
            // Thick pipes fill slots 0 to 4 and thin pipes 5 to 9: thin pipe 2 goes to 7.
            made.models[thin * Maskiner::kMachines + k] = model;
            if (thin) {
                // The particle system takes ownership of the emitter; the raw pointer kept in
                // emitters and in the step lambda relies on that system staying alive.
                auto emitter = std::make_unique<MaskinSplineEmitter>(functor.path);
                MaskinSplineEmitter* stream = emitter.get();
                made.emitters[k] = stream;
                made.streams[k] = makeRef<ParticleSystem>();
                made.streams[k]->setEmitter(std::move(emitter));
                made.streams[k]->init(kStreamParticles);
                // From the scatter cue on the streams leave their pipes.
                made.streams[k]->addStepInput([stream](float stepTime) { stream->scatter = stepTime >= kStreamsScatter; });
            }
        }
    }
    return made;
}

void MaskinerNodes::addHand(const Ref<Envelope>& handAlpha)
{
    Ref<Program> alpha = content_.program("deferred_geometry_alpha");
    // The hand uses its own alpha program and its own material under the root.
    addTo(*tree_.addProgram(alpha),
          content_.material(alpha, {{"diffuse", "hand_texture.png"}, {"specular", "blue_ground_specular.jpg"}}))
        ->addChild(makeRef<MaskinerHandModel>(mesh_, alpha, handAlpha));
}

void MaskinerNodes::addLights()
{
    // A faint sun at intensity 0.1.
    tree_.append(SunBuilder().intensity(0.1f).rotation({-2.5115929f, 0.86f, 0.0f}).build());
    // The lamps share one colour and differ in position and radius.
    for (const HallLamp& lamp : kHallLamps)
        tree_.append(PointLightBuilder().colour(kHallLampColour).radius(lamp.radius).position(lamp.position).build());
}

void MaskinerNodes::addStreams(const MaskinerPipes& pipes)
{
    // All five stream entries are appended at the top level.
    for (const Ref<ParticleSystem>& stream : pipes.streams)
        tree_.append(stream);
}

} // namespace orvo::maskiner
