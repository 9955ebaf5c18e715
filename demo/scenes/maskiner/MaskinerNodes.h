#pragma once

#include "core/Ref.h"
#include "effects/ParticleSystem.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "scene/Drawable.h"
#include "scene/Envelope.h"
#include "scene/State.h"
#include "scenes/common/SceneContent.h"
#include "scenes/common/SceneTree.h"
#include "scenes/maskiner/SceneItems.h"

#include <cstdint>

namespace orvo::maskiner {

class MaskinSplineEmitter;

// What the pipes' group makes that the scene draws or shows: thick pipes
// 0-4 then thin pipes 0-4, a stream along each thin pipe, and the hand's
// brightness (from the last machine's strikes).
struct MaskinerPipes {
    static constexpr int32_t kMachines = SceneItems::kMachines;
    corvane::Ref<corvane::Drawable> models[2 * kMachines];
    corvane::Ref<ParticleSystem> streams[kMachines];
    MaskinSplineEmitter* emitters[kMachines] = {}; // held by the streams
    corvane::Ref<corvane::Envelope> handAlpha;
};

// Makes the Maskiner's groups of nodes from the items read from
// "maskiner_i_nirvana.lws" and the bins of "maskiner-1.rmsh", and hangs
// them in the tree. Whatever the content lacks is recorded in the
// SceneContent.
//
// The tree: under the root, "deferred_geometry" (the machines, the hall,
// the hammers, the pistons and the text), "deferred_geometry_pipes" (the
// pipes with their lights) and "deferred_geometry_alpha" (the hand); the
// top-level chain root, camera, sun, the hall's lamps, the streams.
class MaskinerNodes {
public:
    MaskinerNodes(SceneContent& content, SceneTree& tree, const corvane::Ref<corvane::Mesh>& mesh,
                  const SceneItems& items);

    void addCamera();
    // Five copies of each of the machines' static parts, and the hall once.
    void addMachines();
    // Items 5-9: one hammer per machine, striking on its channel 4.
    void addHammers();
    // Items 10-39.
    void addPistons();
    // Item 46: the text, returned for the glow hook.
    corvane::Ref<corvane::Drawable> addText();
    // Items 41-45 (thick) and 49-53 (thin, each with its stream): pipes that
    // carry a bulge and a light away from every strike.
    MaskinerPipes addPipes();
    // The hand, brightening by `handAlpha`.
    void addHand(const corvane::Ref<corvane::Envelope>& handAlpha);
    // A faint sun, then the hall's lamps.
    void addLights();
    // The streams along the thin pipes, drawn by the light-buffer hook.
    void addStreams(const MaskinerPipes& pipes);

private:
    // A material of the machines' model with one copy of `bin` per machine.
    void addMachineCopies(const char* diffuse, const char* specular, int32_t bin);
    corvane::Ref<corvane::SamplerSetNode> addMaterial(const char* diffuse, const char* specular);

    SceneContent& content_;
    SceneTree& tree_;
    corvane::Ref<corvane::Mesh> mesh_;
    const SceneItems& items_;
    corvane::Ref<corvane::Program> geometry_;
    corvane::Ref<corvane::Model> model_; // the machines' model
};

} // namespace orvo::maskiner
