#pragma once

#include "core/Ref.h"
#include "formats/LWSLoader.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "gpu/Texture.h"
#include "scene/Envelope.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace orvo {

// What a scene's buildScene reads from its content, checked as it is read:
// the items of its LightWave scene file and the bins of its meshes. The
// first thing missing is recorded as one line that names the file, the
// item index or bin and what is missing, e.g.
//     content/scenes/cubes.lws: item 25 has no channel 4
// and every later request fails quietly, so buildScene can read everything
// it needs and check ok() once:
//
//     SceneContent content;
//     if (!content.loadScene("content/scenes/cubes.lws", 116)) return fail(content);
//     Ref<Envelope> x = content.channel(3, 0);
//     Ref<Mesh> cubes = content.mesh("metal_cube-1.rmsh", 14);
//     ...
//     if (!content.ok()) { content.report(); return nullptr; }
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

    // The mesh registered under `name` with at least `minBins` bins, each
    // inside its buffers; null (recorded) otherwise.
    corvane::Ref<corvane::Mesh> mesh(const std::string& name, int32_t minBins);

    // A loaded program or texture by its registry name; none, recorded as
    // a fault, when it is not loaded.
    corvane::Ref<corvane::Program> program(const char* name);
    corvane::Ref<corvane::Texture> texture(const char* name);
    // A sampler set for the program from (sampler, texture name) pairs.
    corvane::Ref<corvane::SamplerSet> samplers(const corvane::Ref<corvane::Program>& program,
                                               std::initializer_list<std::pair<const char*, const char*>> bindings);

    // Records a fault found by the scene itself (a wrong layer, too few
    // keys); only the first is kept.
    void fault(const std::string& what);
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Prints the fault on standard error ("orvo: <fault>").
    void report() const;

    const std::string& scenePath() const { return path_; }

private:
    corvane::Ref<LWSLoader> loader_;
    std::string path_;
    std::string error_;
};

} // namespace orvo
