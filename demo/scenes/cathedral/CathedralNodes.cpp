/*
 * Turns the items of the cathedral scene file and its two meshes into scene nodes. The constructor
 * loads the programs and meshes and adds the G-buffer program node. Each add* method then either
 * appends one kind of node to the tree or hangs models, materials and bins beneath that program
 * node. Path items are read once through path and shared by streams, swarms, path lights and
 * worms, so later calls reuse what earlier ones loaded.
 */
#include "scenes/cathedral/CathedralNodes.h"

#include "effects/PathStream.h"
#include "effects/PathWorm.h"
#include "scene/Camera.h"
#include "scene/Drawable.h"
#include "scene/Light.h"
#include "scenes/cathedral/CathedralChains.h"
#include "scenes/cathedral/Cues.h"
#include "scenes/common/CameraBuilder.h"
#include "scenes/common/LightBuilders.h"
#include "scenes/common/SubModelBuilder.h"
#include "scenes/cathedral/CathedralDrawables.h"
#include "scenes/cathedral/CathedralParticles.h"

#include <cmath>
#include <string>

namespace orvo::cathedral {

using namespace corvane;

namespace {

const Vector3 kWhite{1.0f, 1.0f, 1.0f};
// The particle count for every mud stream and every cube swarm.
constexpr int kParticles = 1024;
constexpr float kBay = 9.75f; // the fixed lights' spacing along the nave
constexpr float kHalfPi = 1.5707964f;

Ref<PointLight> pointLight(const Vector3& position, float intensity, float radius)
{
    return PointLightBuilder().intensity(intensity).radius(radius).position(position).build();
}

// A worm trailing kWormLength beats of its path, shown from the path's
// first to its last key (both included).
const PathWormStyle kWorm = PathWormStyle().radius(0.5f).textureScale(30.0f).maxLength(30.0f).length(kWormLength);

// Mud particles that are not respawned, start with no base speed and carry a negative size rate.
std::unique_ptr<SphereEmitter> makeMudEmitter()
{
    auto e = std::make_unique<SphereEmitter>();
    e->respawn = false;
    e->durationBase = 1.0f;
    e->durationSpread = 0.5f;
    e->massBase = 1.0f;
    e->massSpread = 0.0f;
    e->lifeBase = 1.0f;
    e->lifeSpread = 0.0f;
    e->sizeBase = 0.125f;
    e->sizeSpread = 0.1f;
    e->center = Vector3(0.0f, -10.0f, 0.0f);
    e->radius = 0.225f;
    e->speedBase = 0.0f;
    e->speedScale = 0.0125f;
    e->sizeRate = -0.015625f;
    return e;
}

} // namespace

CathedralNodes::CathedralNodes(SceneContent& content, SceneTree& tree) : content_(content), tree_(tree)
{
    geometry_ = content_.program("deferred_geometry");
    particles_ = content_.program("particle_extrude");
    katedral_ = content_.mesh(kKatedralMesh, kKatedralBins);
    chains_ = content_.mesh(kChainsMesh, kChainsBins);
    // Made first, so the chains' model and the cathedral's model can hang beneath it.
    programNode_ = tree_.addProgram(geometry_);
}

const EnvelopePath& CathedralNodes::path(int32_t item)
{
    // Valid only for items kFirstPath to kFirstPath + 11; item 9, for example, uses slot 5.
    EnvelopePath& p = paths_[item - kFirstPath];
    // A slot with no x channel counts as unloaded, so it is loaded on first use and reused
    // afterwards.
    if (!p.x)
        p = content_.path(item, 1, true);
    return p;
}

void CathedralNodes::addCamera()
{
    tree_.append(CameraBuilder().nearPlane(1.0f).farPlane(256.0f).build<CathedralCamera>(content_));
}

void CathedralNodes::addAmbientLight()
{
    Ref<AmbientLight> ambient = tree_.append(makeRef<AmbientLight>());
    ambient->setColour(kWhite);
    ambient->setIntensity(0.15f);
}

void CathedralNodes::addFixedLights()
{
    // Seven rows along the nave: three low ones between the pillars, two
    // under the vault, and one down each aisle, between the bays.
    for (int v = 0; v <= 12; ++v) {
        const float x = kBay * static_cast<float>(v);
        tree_.append(pointLight({x, 8.75f, 20.0f}, 1.0f, 20.0f));
        tree_.append(pointLight({x, 8.75f, 0.0f}, 1.0f, 15.0f));
        tree_.append(pointLight({x, 8.75f, -20.0f}, 1.0f, 20.0f));
    }
    // Thirteen bays in each of the first five rows give 39 + 26 lamps; the two aisle rows below
    // add 24, for 89 in all.
    for (int v = 0; v <= 12; ++v) {
        const float x = kBay * static_cast<float>(v);
        tree_.append(pointLight({x, 37.5f, 15.0f}, 1.0f, 15.0f));
        tree_.append(pointLight({x, 37.5f, -15.0f}, 1.0f, 15.0f));
    }
    for (int v = 0; v <= 11; ++v) {
        // Offset by 5 and one fewer per row, so the aisle lamps run from x = 5 to x = 112.25.
        const float x = kBay * static_cast<float>(v) + 5.0f;
        tree_.append(pointLight({x, 12.5f, 37.5f}, 1.0f, 14.0f));
        tree_.append(pointLight({x, 12.5f, -37.5f}, 1.0f, 14.0f));
    }
}

void CathedralNodes::addStream(int32_t item)
{
    Ref<SamplerSet> mud = content_.samplers(particles_, {{"diffuse", "mud.jpg"}, {"specular", "mud.jpg"}});
    Ref<PathStream> stream = makeRef<PathStream>(particles_, mud, path(item), makeMudEmitter(), kStreamLead);
    stream->init(kParticles);
    tree_.append(stream);
}

void CathedralNodes::addSwarm(int32_t item)
{
    Ref<SamplerSet> green = content_.samplers(particles_, {{"diffuse", "green.png"}, {"specular", "white.png"}});
    Ref<CathedralCubeSystem> swarm = makeRef<CathedralCubeSystem>(particles_, green, path(item));
    swarm->init(kParticles);
    tree_.append(swarm);
}

void CathedralNodes::addPathLights(int32_t item)
{
    const EnvelopePath& p = path(item);
    const float start = p.firstKeyTime(), range = p.lastKeyTime() - start;
    for (int k = 0; k < kLightsPerPath; ++k) {
        // k runs to 23, so the lights sit at start + k/24 of the path's key range, and the last
        // stops short of the range's end.
        const float t = static_cast<float>(k) * (1.0f / kLightsPerPath) * range + start;
        const float a = t * kHalfPi;
        const Vector3 on = p.at(t);
        // The light sits 2 off the path and turns a quarter turn per unit of t: at t = 0 it is +2
        // in z, at t = 1 it is +2 in x.
        tree_.append(pointLight({on.x + 2.0f * std::sin(a), on.y, on.z + 2.0f * std::cos(a)}, 2.0f, 5.0f));
    }
}

Ref<SamplerSetNode> CathedralNodes::material(const Ref<Node>& parent, const char* diffuse, const char* specular)
{
    return addTo(*parent, content_.material(geometry_, {{"diffuse", diffuse}, {"specular", specular}}));
}

void CathedralNodes::addChain(int32_t c, float releaseTime)
{
    // The chains' model and material are made once, on the first chain, and shared by all six.
    if (!chainsMaterial_)
        chainsMaterial_ = material(addTo(*programNode_, makeRef<Model>(chains_)), "blue_ground.jpg",
                                   "blue_ground_specular.jpg");
    Ref<CathedralChains> chain = makeRef<CathedralChains>(releaseTime);
    chainsMaterial_->addChild(chain);
    Ref<Node> parent = chain;
    for (int32_t k = 0; k < CathedralChains::kLinks; ++k) {
        // Chain 2's first link, for example, is item 18 + 28 = 46.
        const int32_t item = kFirstLink + CathedralChains::kLinks * c + k;
        // The link is placed by the keys at time 0 of all six channels.
        Ref<Envelope> channels[6];
        for (int32_t ch = 0; ch < 6; ++ch)
            if (!(channels[ch] = content_.channel(item, ch, 1)))
                return;
        if (!chains_)
            return;
        // Consecutive links alternate between the mesh's two bins.
        Ref<SubModel> link = makeRef<SubModel>(chains_->bin(k & 1));
        NodeTransform& t = link->transform();
        t.mode = TransformMode::Translate | TransformMode::Rotate;
        t.position = Vector3(channels[0]->evaluate(0.0f), channels[1]->evaluate(0.0f), channels[2]->evaluate(0.0f));
        t.rotation = -Vector3(channels[3]->evaluate(0.0f), channels[4]->evaluate(0.0f), channels[5]->evaluate(0.0f));
        chain->addLink(link, parent);
        // Each link becomes the parent of the next, as addLink requires.
        parent = link;
    }
    chain->finish();
}

void CathedralNodes::addBins(const Ref<Node>& parent, std::initializer_list<int32_t> bins, int32_t renderMask)
{
    // The G-buffer program leaves the vertices in place.
    for (int32_t bin : bins)
        parent->addChild(SubModelBuilder(content_, katedral_, bin).culledByChunks().renderMask(renderMask).build());
}

void CathedralNodes::addCathedral()
{
    Ref<Model> model = addTo(*programNode_, makeRef<Model>(katedral_));
    // Render mask 1 for the solid bins. The stained glass and east window below get 0, and
    // Cathedral draws those two bins again in its light pass.
    addBins(material(model, "stone_blocks.jpg", "stone_blocks_specular.jpg"), {0, 3, 5, 6}, 1); // piers, arcades, vault, walls
    addBins(material(model, "stone_blocks.jpg", "stone_blocks_specular.jpg"), {7}, 1);          // ribs and steps
    addBins(material(model, "flagstones.jpg", "flagstones_specular.jpg"), {2}, 1);              // the floor
    addBins(material(model, "railing.jpg", "railing_specular.jpg"), {4}, 1);                    // the gallery rail
    addBins(material(model, "blue_ground.jpg", "blue_ground_specular.jpg"), {1}, 1);            // ironwork
    addBins(material(model, "grass_ground.jpg", "black.png"), {9}, 1);                          // earth
    addBins(material(model, "clowns.jpg", "clowns.jpg"), {kWindowBin}, 0);                     // stained glass
    addBins(material(model, "mountains.jpg", "mountains.jpg"), {kMountainBin}, 0);              // the east window
    Ref<SamplerSetNode> worms = material(model, "floor.jpg", "floor_specular.jpg");
    for (int32_t i = 0; i < kPaths; ++i) {
        const EnvelopePath& p = path(kFirstPath + i);
        // Paths missing any position channel get no worm.
        if (!p.x || !p.y || !p.z)
            continue;
        worms->addChild(makeRef<PathWorm>(p, kWorm));
    }
    Ref<SamplerSetNode> grass = material(model, "grass_strands.png", "white.png");
    // The grass material node is added even without the mesh, but the blades need the mesh, since
    // CathedralGrass reads its bin in the constructor.
    if (katedral_) {
        Ref<CathedralGrass> blades = makeRef<CathedralGrass>(content_.program("deferred_geometry_grass"), katedral_, kGrassBin);
        blades->setRenderMask(1);
        grass->addChild(blades);
    }
}

} // namespace orvo::cathedral
