/*
 * Reads a scene's content through one LWSLoader and the resource registries, turning each thing
 * not found into an empty result and a recorded fault. Faults go to two slots, one for the scene's
 * own files and meshes and one for the program and texture catalogues, and each slot keeps only
 * its first message. loadScene must come first: until it runs every item request fails, and the
 * path it stores names the file in later faults. error picks which slot to report, and report
 * prints it.
 */
#include "scenes/common/SceneContent.h"

#include "loaders/ResourceRegistry.h"

#include <cstdio>

namespace orvo {

using namespace corvane;

bool SceneContent::loadScene(const std::string& path, int32_t minItems)
{
    // Set before loading, so even a failed load leaves the path for later faults about items.
    path_ = path;
    loader_ = makeRef<LWSLoader>();
    // A loader with no message of its own gets a generic one naming the file.
    if (!loader_->load(path)) {
        // The loader's reason names the file already.
        fault(loader_->error().empty() ? path + ": cannot be read" : loader_->error());
        return false;
    }
    const int32_t count = loader_->itemCount();
    // E.g. a file of 100 items with minItems 116 fails here with "<path>: 100 items, the scene
    // needs at least 116".
    if (count < minItems) {
        fault(path + ": " + std::to_string(count) + " items, the scene needs at least " + std::to_string(minItems));
        return false;
    }
    // cameraIndex takes the last item as the camera, so that item must be named "Camera".
    if (loader_->item(count - 1).name != "Camera") {
        fault(path + ": the last item (" + std::to_string(count - 1) + ", " + loader_->item(count - 1).name +
              ") is not the camera");
        return false;
    }
    return true;
}

const LwsItem* SceneContent::item(int32_t index)
{
    // No loader means loadScene never ran; itemCount then puts 0 in the message.
    if (!loader_ || index < 0 || index >= loader_->itemCount()) {
        fault(path_ + ": no item " + std::to_string(index) + " (the file has " + std::to_string(itemCount()) +
              ")");
        return nullptr;
    }
    return &loader_->item(index);
}

Ref<Envelope> SceneContent::channel(int32_t index, int32_t channel, int32_t minKeys)
{
    const LwsItem* it = item(index);
    if (!it)
        return nullptr;
    // The index is range-checked before the slot is read, and an empty slot counts as absent.
    if (channel < 0 || channel >= LwsItem::kChannelCount || !it->channels[channel]) {
        fault(path_ + ": item " + std::to_string(index) + " (" + it->name + ") has no channel " +
              std::to_string(channel));
        return nullptr;
    }
    const Ref<Envelope>& envelope = it->channels[channel];
    // With the default minKeys of 0, any envelope that is present passes.
    if (envelope->keyCount() < minKeys) {
        fault(path_ + ": item " + std::to_string(index) + " (" + it->name + ") channel " + std::to_string(channel) +
              " has " + std::to_string(envelope->keyCount()) + " keys, needs " + std::to_string(minKeys));
        return nullptr;
    }
    return envelope;
}

bool SceneContent::channels6(int32_t index, Ref<Envelope> out[6])
{
    bool all = true;
    // All six are requested even after one fails, so every slot is set, null where absent, and the
    // first missing channel is the one recorded.
    for (int32_t c = 0; c < 6; ++c) {
        out[c] = channel(index, c);
        all = all && out[c];
    }
    return all;
}

float SceneContent::valueAtZero(int32_t index, int32_t c)
{
    Ref<Envelope> envelope = channel(index, c);
    // A missing coordinate reads as 0, so the rest of the build can go on.
    return envelope ? envelope->evaluate(0.0f) : 0.0f;
}

int32_t SceneContent::layer(int32_t index)
{
    const LwsItem* it = item(index);
    return it ? it->layer : -1;
}

Vector3 SceneContent::positionAtZero(int32_t index)
{
    return Vector3(valueAtZero(index, 0), valueAtZero(index, 1), valueAtZero(index, 2));
}

EnvelopePath SceneContent::path(int32_t index, int32_t minKeys, bool inBeats)
{
    // Each channel is checked on its own; a missing one leaves its slot null, which the conversion
    // skips.
    EnvelopePath path{channel(index, 0, minKeys), channel(index, 1, minKeys), channel(index, 2, minKeys)};
    if (inBeats)
        for (Envelope* e : {path.x.get(), path.y.get(), path.z.get()})
            if (e)
                e->convertSecondsToBeats();
    return path;
}

Ref<Mesh> SceneContent::mesh(const std::string& name, int32_t minBins)
{
    // Faults name the file under content/models/, but the lookup uses the registry name alone.
    Ref<Mesh> mesh = ResourceRegistry::instance(Registry::Meshes).findAs<Mesh>(name);
    if (!mesh) {
        fault("content/models/" + name + ": not loaded");
        return nullptr;
    }
    if (mesh->binCount() < minBins) {
        fault("content/models/" + name + ": " + std::to_string(mesh->binCount()) + " bins, the scene needs " +
              std::to_string(minBins));
        return nullptr;
    }
    // Remembered so that bin can name the mesh if a later index is out of range.
    meshNames_.emplace_back(mesh.get(), name);
    return mesh;
}

const MeshBin& SceneContent::bin(const Ref<Mesh>& mesh, int32_t index)
{
    // One shared empty bin, static so the returned reference stays valid after the call.
    static const MeshBin kNoBin{};
    if (!mesh) {
        fault("bin " + std::to_string(index) + " of a mesh that is not loaded");
        return kNoBin;
    }
    if (index < 0 || index >= mesh->binCount()) {
        std::string name = "a mesh";
        // The last recorded entry for this mesh gives the name; a mesh never handed out stays "a
        // mesh".
        for (const auto& [known, knownName] : meshNames_)
            if (known == mesh.get())
                name = "content/models/" + knownName;
        fault(name + ": no bin " + std::to_string(index) + " (it has " + std::to_string(mesh->binCount()) + ")");
        return kNoBin;
    }
    return mesh->bin(index);
}

void SceneContent::fault(const std::string& what)
{
    // Only the first scene fault is kept; later ones are dropped.
    if (sceneFault_.empty())
        sceneFault_ = what;
}

void SceneContent::catalogueFault(const std::string& what)
{
    if (catalogueFault_.empty())
        catalogueFault_ = what;
}

// A scene fault outranks a catalogue fault even when it was recorded later.
const std::string& SceneContent::error() const { return sceneFault_.empty() ? catalogueFault_ : sceneFault_; }

void SceneContent::report() const
{
    if (!ok())
        std::fprintf(stderr, "orvo: %s\n", error().c_str());
}

Ref<Program> SceneContent::program(const char* name)
{
    Ref<Program> p = ResourceRegistry::instance(Registry::Programs).findAs<Program>(name);
    // A missing program is a catalogue fault, so a scene fault found later still wins in error.
    if (!p)
        catalogueFault(std::string("program \"") + name + "\" is not loaded");
    return p;
}

Ref<Texture> SceneContent::texture(const char* name)
{
    Ref<Texture> t = ResourceRegistry::instance(Registry::Textures).findAs<Texture>(name);
    if (!t)
        catalogueFault(std::string("content/textures/") + name + ": not loaded");
    return t;
}

Ref<SamplerSet> SceneContent::samplers(const Ref<Program>& program,
                                       std::initializer_list<std::pair<const char*, const char*>> bindings)
{
    SamplerSetBuilder builder;
    builder.setProgram(program);
    // A fresh set is opened on the program before the pairs are added in the order given.
    builder.newSet();
    // Each name goes through texture, so a missing one is recorded as a catalogue fault.
    for (const auto& [sampler, name] : bindings)
        builder.add(sampler, texture(name));
    return builder.set();
}

Ref<SamplerSetNode> SceneContent::material(const Ref<Program>& program,
                                           std::initializer_list<std::pair<const char*, const char*>> bindings)
{
    // The same set that samplers builds, wrapped as a tree node.
    return makeRef<SamplerSetNode>(samplers(program, bindings));
}

Ref<SamplerSet> SceneContent::meshLightSamplers(const Ref<Program>& meshLight, const char* light)
{
    // Three fixed pairs; only the light's colour texture varies with the caller.
    return samplers(meshLight,
                    {{"normal_depth", "normal_depth"}, {"diffuse_specular", "diffuse_specular"}, {"lightcolor", light}});
}

} // namespace orvo
