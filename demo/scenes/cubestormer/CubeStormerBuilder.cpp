/*
 * Builds the cube stormer's camera, lights, jointed arms, cubes and worms from the scene file's
 * items and the meshes, recording every failed lookup in the SceneContent it was given. Program
 * and texture faults here go through content_.fault, so they rank as scene faults. Top-level
 * lights are linked as siblings in a TopLevelChain, while arms, cubes and worms become children of
 * a parent the caller passes. The arm methods check each item's layer first and stop at the first
 * mismatch.
 */
#include "scenes/cubestormer/CubeStormerBuilder.h"

#include "gpu/SamplerSet.h"
#include "gpu/Texture.h"
#include "loaders/ResourceRegistry.h"
#include "scenes/cubestormer/CubeStormerControllers.h"
#include "scenes/cubestormer/CubeStormerWorm.h"

#include <cmath>
#include <string>

namespace orvo {

using namespace corvane;

void TopLevelChain::append(const Ref<Node>& node)
{
    // The node becomes the sibling of the current end and then the new end.
    last_->setNextSibling(node);
    last_ = node;
}

CubeStormerBuilder::CubeStormerBuilder(SceneContent& content) : content_(content) { }

Ref<Program> CubeStormerBuilder::program(const char* name)
{
    Ref<Program> found = ResourceRegistry::instance(Registry::Programs).findAs<Program>(name);
    if (!found)
        content_.fault(std::string("program ") + name + ": not loaded");
    return found;
}

Ref<SamplerSetNode> CubeStormerBuilder::materials(
    const Ref<Program>& program, std::initializer_list<std::pair<const char*, const char*>> samplers)
{
    ResourceRegistry& textures = ResourceRegistry::instance(Registry::Textures);
    SamplerSetBuilder builder;
    builder.setProgram(program);
    builder.newSet();
    // A pair whose texture is missing is recorded and left out; found textures are added in the
    // order given.
    for (const auto& [sampler, name] : samplers) {
        Ref<Texture> texture = textures.findAs<Texture>(name);
        if (!texture)
            content_.fault(std::string("content/textures/") + name + ": not loaded");
        else
            builder.add(sampler,
                texture); // dropped when the program has no such sampler
    }
    return makeRef<SamplerSetNode>(builder.set());
}

Ref<Camera> CubeStormerBuilder::camera()
{
    Ref<Camera> camera = makeRef<Camera>();
    camera->setFieldOfView(45.0f);
    camera->setNearPlane(1.0f);
    camera->setFarPlane(256.0f);
    camera->transform().mode = TransformMode::Translate | TransformMode::Rotate;
    Ref<Envelope> channels[6];
    content_.channels6(content_.cameraIndex(), channels);
    camera->addController(makeRef<CubeStormerCamera>(channels));
    return camera;
}

void CubeStormerBuilder::pulsingRow(TopLevelChain& chain, const PulsingRow& row)
{
    // Example: items 68-163 give n = 0..95. Items 68 and 69 are white and the odd colour, and
    // their phases are 0 and phaseStep.
    for (int32_t item = row.firstItem; item <= row.lastItem; ++item) {
        const int32_t n = item - row.firstItem;
        const Vector3 colour = n % 2 == 0 ? Vector3(1.0f, 1.0f, 1.0f) : row.oddColour;
        Ref<PointLight> light = makeRef<PointLight>(colour, 2.0f, row.radius);
        light->transform().mode = TransformMode::Translate;
        // Only z is scaled and offset, so two rows can read the same items and still stand apart
        // in depth.
        light->transform().position = Vector3(content_.valueAtZero(item, 0), content_.valueAtZero(item, 1),
            row.zScale * content_.valueAtZero(item, 2) + row.zOffset);
        light->addController(makeRef<CubeStormerLightController>(static_cast<float>(n) * row.phaseStep, row.frequency));
        // Lights from firstDarkItem on carry a second controller with the row's darkUntil cue.
        if (item >= row.firstDarkItem)
            light->addController(makeRef<CubeStormerDarkLightController>(row.darkUntil));
        chain.append(light);
    }
}

Ref<AmbientLight> CubeStormerBuilder::ambientLight()
{
    Ref<AmbientLight> light = makeRef<AmbientLight>();
    light->setColour(Vector3(1.0f, 1.0f, 1.0f));
    light->setIntensity(0.1f);
    return light;
}

Ref<PointLight> CubeStormerBuilder::steadyLight(int32_t k)
{
    // Degrees to radians. k = 0 gives 45°, placing the light at (2.83, 2.83, 0) on a circle of
    // radius 4, and each step of k turns it 90° further.
    const float a = static_cast<float>(90 * k + 45) * 0.017453292f;
    Ref<PointLight> light = makeRef<PointLight>(Vector3(1.0f, 1.0f, 1.0f), 1.0f, 4.0f);
    light->transform().mode = TransformMode::Translate;
    light->transform().position = Vector3(4.0f * std::sin(a), 4.0f * std::cos(a), 0.0f);
    return light;
}

Ref<SubModel> CubeStormerBuilder::animated(const Mesh& mesh, int32_t bin, int32_t item, bool withPivot)
{
    // A bin out of range gives an empty bin, with no fault recorded.
    Ref<SubModel> part = makeRef<SubModel>(bin >= 0 && bin < mesh.binCount() ? mesh.bin(bin) : MeshBin());
    // Mask 1 puts every animated part among the shadow casters.
    part->setRenderMask(1);
    NodeTransform& t = part->transform();
    t.mode = TransformMode::Translate | TransformMode::Rotate;
    const LwsItem* it = content_.item(item);
    // An all-zero pivot counts as none and leaves the mode without the Pivot bit.
    if (withPivot && it && (it->pivot.x != 0.0f || it->pivot.y != 0.0f || it->pivot.z != 0.0f)) {
        t.mode |= TransformMode::Pivot;
        t.pivot = it->pivot;
    }
    Ref<Envelope> channels[6];
    // Missing channels are recorded, but the controller still gets all six slots.
    content_.channels6(item, channels);
    part->addController(makeRef<CubeStormerAnimationController>(channels));
    return part;
}

bool CubeStormerBuilder::expectLayer(int32_t item, int32_t layer, const char* what)
{
    const int32_t found = content_.layer(item);
    // layer already records a missing item and returns -1. Once any fault exists, a mismatch
    // returns false without building a message that would be dropped. Example: a chain part found
    // at layer 3 records "… is layer 3, an arm's chain part must be layer 2".
    if (found == layer || !content_.ok())
        return found == layer;
    const LwsItem* it = content_.item(item);
    content_.fault(content_.scenePath() + ": item " + std::to_string(item) + " (" + (it ? it->name : "") + ") is "
        + (found < 0 ? "not an object layer" : "layer " + std::to_string(found)) + ", " + what + " must be layer "
        + std::to_string(layer));
    return false;
}

Ref<Node> CubeStormerBuilder::chain(const Mesh& machine, int32_t first)
{
    Ref<Node> head, last;
    for (int32_t j = 0; j < 3; ++j) {
        // Parts j = 0..2 want layers 2, 3 and 4 and use bins 1, 2 and 3.
        const int32_t layer = 2 + j;
        if (!expectLayer(first + j, layer, "an arm's chain part"))
            return nullptr;
        Ref<SubModel> part = animated(machine, layer - 1, first + j, true);
        // Each part hangs under the previous one, so a joint moves every part after it.
        if (last)
            last->addChild(part);
        else
            head = part;
        last = part;
    }
    // The lamp at the chain's end.
    Ref<PointLight> lamp = makeRef<PointLight>(Vector3(0.6f, 0.8f, 1.0f), 2.0f, 2.0f);
    lamp->transform().mode = TransformMode::Translate;
    lamp->transform().position = Vector3(-1.0f, 1.8f, 0.0f);
    // The lamp hangs under the last part and follows the whole chain.
    last->addChild(lamp);
    return head;
}

void CubeStormerBuilder::arms(Node& parent, const Mesh& machine)
{
    for (int32_t m = 0; m < kArmCount; ++m) {
        // Each arm reads its base at first, then two chains of three items each starting at first
        // + 1 and first + 4.
        const int32_t first = kFirstArmItem + kItemsPerArm * m;
        if (!expectLayer(first, 1, "an arm's base"))
            return;
        Ref<SubModel> base = animated(machine, 0, first, false);
        Ref<Node> chainA = chain(machine, first + 1);
        Ref<Node> chainB = chainA ? chain(machine, first + 4) : nullptr;
        // The second chain is tried only when the first was built. On either failure this arm and
        // all later ones are left out, while arms already added stay.
        if (!chainA || !chainB)
            return;
        base->addChild(chainA);
        base->addChild(chainB);
        // The base joins parent only after both chains are under it.
        parent.addChild(base);
    }
}

void CubeStormerBuilder::fixedBins(Node& parent, const Mesh& mesh, std::initializer_list<int32_t> bins)
{
    // Bins past the mesh's count are skipped without a fault.
    for (int32_t bin : bins)
        if (bin < mesh.binCount())
            parent.addChild(makeRef<SubModel>(mesh.bin(bin)));
}

void CubeStormerBuilder::cubes(Node& parent, const Mesh& cube)
{
    // Items 0 to kCubeCount - 1 each draw bin 0 of the cube mesh, with their own pivot.
    for (int32_t item = 0; item < kCubeCount; ++item)
        parent.addChild(animated(cube, 0, item, true));
}

void CubeStormerBuilder::worms(Node& parent)
{
    for (int32_t item = kFirstWormItem; item < kFirstWormItem + kWormCount; ++item) {
        Ref<Envelope> channels[6];
        // A worm needs all six channels and at least one key on its x channel.
        if (!content_.channels6(item, channels) || channels[0]->keyCount() == 0) {
            // When channels6 succeeded, this records the empty x channel; otherwise the channel
            // fault already recorded stands.
            content_.channel(item, 0, 1); // records the missing key
            return;
        }
        // The worm is given channels 0-2, while its light's controller is given all six.
        Ref<CubeStormerWorm> worm = makeRef<CubeStormerWorm>(channels[0], channels[1], channels[2]);
        Ref<PointLight> light = makeRef<PointLight>(Vector3(1.0f, 0.8f, 0.6f), 1.0f, 2.0f);
        light->transform().mode = TransformMode::Translate;
        light->addController(makeRef<CubeStormerWormLightController>(channels));
        worm->addChild(light);
        parent.addChild(worm);
    }
}

} // namespace orvo
