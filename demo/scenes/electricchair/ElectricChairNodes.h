#pragma once

#include "core/Ref.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "scene/Node.h"
#include "scene/State.h"
#include "scenes/common/SceneContent.h"
#include "scenes/common/SceneTree.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace orvo::electricchair {

class ElectricChairEmitter;
class ElectricChairGreetController;
class ElectricChairParticleSystem;

// Where the scene's content is.
constexpr const char* kSceneFile = "content/scenes/echair.lws";
constexpr const char* kChairMesh = "echair-1.rmsh";
constexpr const char* kGreetingsMesh = "egreets-1.rmsh";
constexpr const char* kHeadMesh = "head-1.rmsh";
// Items of the scene file, by index: 0-2 are not used.
constexpr int32_t kFirstGreeting = 3, kGreetings = 8;  // 3-10
constexpr int32_t kFirstPipe = 11, kPipes = 8;         // 11-18
constexpr int32_t kFirstWorm = 19, kWorms = 7;         // 19-25
constexpr int32_t kHeadItem = 26;
constexpr int32_t kMinItems = 28;                      // ... and the camera last
// Bins of the chair mesh.
constexpr int32_t kChairBins = 7;
constexpr int32_t kGlowStripBin = 4, kLightStripBin = 5, kFlashStripBin = 6;

// Makes the Electric chair's groups of nodes from the items of
// "echair.lws" and its meshes, in the order the scene file's items come,
// and hangs them in the tree. Whatever the content lacks is recorded in the
// SceneContent; the calls go on making what they can.
//
// The tree: under the root, the program nodes of the chair, the greetings
// and the pipes (with the worms); the top-level chain root, camera,
// corridor lights, head, greetings' sparks, worms' sparks.
class ElectricChairNodes {
public:
    ElectricChairNodes(SceneContent& content, SceneTree& tree);

    void addCamera();
    void addChair();
    void addGreeting(int32_t k, ElectricChairEmitter* sparks);
    void addPipe(int32_t j);
    void addWorm(int32_t w);
    void addCorridorLight(int32_t i);
    void addHead();
    corvane::Ref<ElectricChairParticleSystem> addGreetSparks(std::unique_ptr<ElectricChairEmitter> emitter);
    void addWormSparks(int32_t w);

private:
    corvane::Ref<corvane::SamplerSetNode> greetingsNode();
    corvane::Ref<corvane::SamplerSetNode> pipesNode();

    // A greeting's flight controller and its node (both held by the tree).
    struct Flight {
        ElectricChairGreetController* controller;
        corvane::Node* greeting;
    };

    SceneContent& content_;
    SceneTree& tree_;
    std::vector<Flight> flights_;
    corvane::Ref<corvane::SamplerSetNode> greetings_, pipes_;
    corvane::Ref<corvane::Program> greetProgram_, pipeProgram_, particleProgram_;
    corvane::Ref<corvane::SamplerSet> particleSamplers_;
};

} // namespace orvo::electricchair
