#pragma once

#include "core/Ref.h"
#include "core/Vector3.h"
#include "effects/EnvelopePath.h"
#include "formats/LWSLoader.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "gpu/Texture.h"
#include "scene/Envelope.h"
#include "scene/State.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace orvo {

// What a scene's buildScene reads from its content, checked as it is read:
// the items of its LightWave scene file, the bins of its meshes, and the
// programs and textures of the catalogues. The first thing missing is
// recorded as one line that names the file, the item index or bin and what
// is missing (a fault in the scene's own files before a missing program or
// texture), e.g.
//     content/scenes/cubes.lws: item 25 has no channel 4
// and every later request fails quietly, so buildScene can read everything
// it needs and check ok() once, at its end (SceneTree::finish does):
//
//     SceneContent content;
//     if (!content.loadScene("content/scenes/cubes.lws", 116)) ...
//     Ref<Envelope> x = content.channel(3, 0);
//     Ref<Mesh> cubes = content.mesh("metal_cube-1.rmsh", 14);
//     Ref<SamplerSetNode> sand = content.material(geometry, {{"diffuse", "sand.jpg"}, ...});
//     ...
//     return tree.finish(content);
//
// What a request could not find comes back empty (a null reference, an
// empty bin, zeros), so that the build can go on to its end without
// checking each step.
class SceneContent {
public:
    // Loads the scene file and checks that it has at least `minItems`
    // items, the last of them a camera.
    bool loadScene(const std::string& path, int32_t minItems);

    int32_t itemCount() const { return loader_ ? loader_->itemCount() : 0; }
    // The item, or null (recorded) when the index lies outside the file.
    const LwsItem* item(int32_t index);
    // The index of the camera: the last item.
    int32_t cameraIndex() const { return itemCount() - 1; }
    // Channel `channel` of item `index`; null (recorded) when absent. With
    // minKeys > 0 the envelope must also hold that many keys.
    corvane::Ref<corvane::Envelope> channel(int32_t index, int32_t channel, int32_t minKeys = 0);
    // Channels 0-5 of an item (camera or animated object), all required.
    bool channels6(int32_t index, corvane::Ref<corvane::Envelope> out[6]);
    // A channel's value at time 0 (seconds and beats agree there); 0 when
    // the channel is absent (recorded).
    float valueAtZero(int32_t index, int32_t channel);
    // The item's layer, or -1 (recorded) when the item is missing.
    int32_t layer(int32_t index);
    // Channels 0-2 of an item at time 0: where it stands.
    corvane::Vector3 positionAtZero(int32_t index);
    // The path of an item's position channels 0-2, each holding at least
    // `minKeys` keys. With inBeats the envelopes' key times are taken from
    // seconds into beats (once per envelope).
    EnvelopePath path(int32_t index, int32_t minKeys, bool inBeats);

    // The mesh registered under `name` with at least `minBins` bins, each
    // inside its buffers; null (recorded) otherwise.
    corvane::Ref<corvane::Mesh> mesh(const std::string& name, int32_t minBins);
    // Bin `index` of the mesh; an empty bin (recorded) when the mesh is
    // none or has no such bin.
    const corvane::MeshBin& bin(const corvane::Ref<corvane::Mesh>& mesh, int32_t index);

    // A loaded program or texture by its registry name; none, recorded as
    // a fault, when it is not loaded.
    corvane::Ref<corvane::Program> program(const char* name);
    corvane::Ref<corvane::Texture> texture(const char* name);
    // A sampler set for the program from (sampler, texture name) pairs. A
    // sampler the program lacks is left out; a texture that is not loaded is
    // recorded. Render targets count as textures ("normal_depth").
    corvane::Ref<corvane::SamplerSet> samplers(const corvane::Ref<corvane::Program>& program,
                                               std::initializer_list<std::pair<const char*, const char*>> bindings);
    // The same set as a node of the tree: a material.
    corvane::Ref<corvane::SamplerSetNode> material(const corvane::Ref<corvane::Program>& program,
                                                   std::initializer_list<std::pair<const char*, const char*>> bindings);
    // The set the mesh-light program ("deferred_meshlight") draws a light
    // shape with: the G-buffer's normal_depth and diffuse_specular, and the
    // texture `light` as the light's colour.
    corvane::Ref<corvane::SamplerSet> meshLightSamplers(const corvane::Ref<corvane::Program>& meshLight,
                                                        const char* light);

    // Records a fault found by the scene itself (a wrong layer, too few
    // keys); only the first is kept.
    void fault(const std::string& what);
    bool ok() const { return sceneFault_.empty() && catalogueFault_.empty(); }
    // The fault to report: the first one in the scene's own files (scene
    // file, meshes, or found by the scene), else the first program or
    // texture missing from the catalogues, whatever order they were read in.
    const std::string& error() const;
    // Prints the fault on standard error ("orvo: <fault>").
    void report() const;

    const std::string& scenePath() const { return path_; }

private:
    corvane::Ref<LWSLoader> loader_;
    // Records a program or texture missing from the catalogues.
    void catalogueFault(const std::string& what);

    std::string path_;
    std::string sceneFault_;
    std::string catalogueFault_;
    // The meshes handed out, by name, for naming them in faults.
    std::vector<std::pair<const corvane::Mesh*, std::string>> meshNames_;
};

} // namespace orvo
