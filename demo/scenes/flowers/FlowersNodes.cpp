/*
 * Builds the Flowers' nodes from the scene file and the flowers mesh. addGround must run first,
 * because it creates the material node flowers_ that each flower hangs under. Each flower's local
 * matrix is built here and handed to the FlowerFlashes, and six point lights ride along as the
 * flower's children. All worms share one dot3 material node, made on first use, and each worm gets
 * a light steered along its path.
 */
#include "scenes/flowers/FlowersNodes.h"

#include "effects/PathWorm.h"
#include "scene/Camera.h"
#include "scene/Drawable.h"
#include "scene/Light.h"
#include "scene/SceneFileCameraController.h"
#include "scenes/common/CameraBuilder.h"
#include "scenes/common/LightBuilders.h"
#include "scenes/common/SubModelBuilder.h"
#include "scenes/flowers/FlowersFlashes.h"
#include "scenes/flowers/FlowersWorm.h"

namespace orvo::flowers {

using namespace corvane;

// The scene's camera is the scene-file camera of the engine.
using FlowersCamera = SceneFileCameraController;

namespace {

const Vector3 kCoolWhite{0.8f, 0.9f, 1.0f};
const Vector3 kWarm{1.0f, 0.9f, 0.8f};
const Vector3 kWormLight{1.0f, 0.8f, 0.6f};

// A flower's six lights in its frame: the head's, then one under each
// petal, at 0.9 of the petal's reach.
constexpr float kPetalReach[5][2] = {{0.0f, 0.84f}, {0.79f, 0.26f}, {0.5f, -0.69f}, {-0.5f, -0.69f}, {-0.79f, 0.26f}};

// Every flower light has intensity 5; only the colour, radius and position differ.
Ref<PointLight> flowerLight(const Vector3& colour, float radius, const Vector3& position)
{
    return PointLightBuilder().colour(colour).intensity(5.0f).radius(radius).position(position).build();
}

} // namespace

FlowersNodes::FlowersNodes(SceneContent& content, SceneTree& tree, const Ref<Mesh>& mesh)
    : content_(content), tree_(tree), mesh_(mesh)
{
}

void FlowersNodes::addCamera() { tree_.append(CameraBuilder().build<FlowersCamera>(content_)); }

void FlowersNodes::addGround()
{
    Ref<Program> geometry = content_.program("deferred_geometry");
    Ref<Model> model = addTo(*tree_.addProgram(geometry), makeRef<Model>(mesh_));
    // flowers_ is set here and dereferenced by addFlower, so the ground must be added before any
    // flower.
    flowers_ = addTo(*model, content_.material(geometry, {{"diffuse", "mossy_rock.jpg"},
                                                          {"specular", "mossy_rock_specular.jpg"}}));
    // The G-buffer program leaves the vertices in place.
    flowers_->addChild(SubModelBuilder(content_, mesh_, kGroundBin).culledByChunks().build());
}

void FlowersNodes::addFlower(int32_t d, FlowerFlashes& flashes)
{
    const int32_t item = kFirstFlower + d;
    Ref<SubModel> flower = SubModelBuilder(content_, mesh_, kFlowerBin)
                               .culledByChunks()
                               .renderMask(1)
                               .mode(TransformMode::Translate | TransformMode::Rotate)
                               .position(content_.positionAtZero(item))
                               .build();
    NodeTransform& t = flower->transform();
    // The rotation comes from values 3, 4 and 5 of the item at beat zero, each negated.
    t.rotation = Vector3(-content_.valueAtZero(item, 3), -content_.valueAtZero(item, 4), -content_.valueAtZero(item, 5));
    // The matrix is built here so the flashes get the very matrix the flower is placed with.
    t.localMatrix = t.buildLocalMatrix();
    flashes.addFlower(d, t.localMatrix);
    flowers_->addChild(flower);

    flower->addChild(flowerLight(kCoolWhite, 0.6f, Vector3(0.0f, 0.55f, 0.0f)));
    // Petal reach (0, 0.84) gives a light at (0, 0.7, 0.756).
    for (const auto& reach : kPetalReach)
        flower->addChild(flowerLight(kWarm, 0.45f, Vector3(0.9f * reach[0], 0.7f, 0.9f * reach[1])));
}

Ref<SamplerSetNode> FlowersNodes::wormsNode()
{
    // The node is made on the first call, even when that worm's path later proves incomplete;
    // later calls reuse it.
    if (!worms_) {
        Ref<Program> dot3 = content_.program("deferred_geometry_dot3");
        worms_ = addTo(*tree_.addProgram(dot3),
                       content_.material(dot3, {{"diffuse", "reptile.jpg"},
                                                {"specular", "reptile_specular.jpg"},
                                                {"bumpmap", "reptile_dot3.jpg"}}));
    }
    return worms_;
}

void FlowersNodes::addWorm(int32_t w)
{
    Ref<SamplerSetNode> parent = wormsNode();
    EnvelopePath path = content_.path(kFirstWorm + w, 1, true);
    // A worm needs all three channels; if one is missing, both the worm and its light are skipped.
    if (!path.x || !path.y || !path.z)
        return;
    Ref<PathWorm> worm = addTo(*parent, makeRef<PathWorm>(path, wormStyle()));
    Ref<PointLight> light = addTo(*parent, PointLightBuilder().colour(kWormLight).intensity(5.0f).radius(0.5f).build());
    // The light's fades follow the worm's own first and last key times, read from the worm just
    // made.
    light->addController(makeRef<FlowersPointLightController>(std::move(path), worm->firstKeyTime(), worm->lastKeyTime()));
}

void FlowersNodes::addSun()
{
    // The sun goes on the top-level chain rather than under a program node.
    tree_.append(SunBuilder().intensity(0.15f).radius(8.0f).rotation({-0.1256637f, -1.3613569f, 0.0f}).build());
}

} // namespace orvo::flowers
