/*
 * Builds every group of the Outro's nodes from one SceneContent, one SceneTree and the outro mesh.
 * The two paths are read once in the constructor and shared by the swarms, path lights, streams
 * and worms. The mud program and samplers are fetched lazily by whichever of `addSwarms` or
 * `addGrounds` runs first. Calls that make GPU buffers check `content_.ok()` first and make
 * nothing once a fault is recorded. The order of the calls fixes the order of the top-level nodes.
 */
#include "scenes/outro/OutroNodes.h"

#include "effects/PathStream.h"
#include "effects/PathWorm.h"
#include "scene/Drawable.h"
#include "scene/Light.h"
#include "scene/State.h"
#include "scenes/common/CameraBuilder.h"
#include "scenes/common/LightBuilders.h"
#include "scenes/common/SubModelBuilder.h"
#include "scenes/outro/Cues.h"
#include "scenes/outro/OutroControllers.h"
#include "scenes/outro/OutroParticles.h"
#include "scenes/outro/OutroSplineMesh.h"

#include <cmath>
#include <memory>

namespace orvo::outro {

using namespace corvane;

namespace {

const Vector3 kWarm{1.0f, 0.9f, 0.8f};
const Vector3 kCool{0.8f, 0.9f, 1.0f};

struct SplineShape {
    int32_t bin;
    float appearTime;
    Vector3 position;
    Vector3 controlPoints[3];
};

// Each shape lists its mesh bin, its appearance beat, its translation and three control points for
// the spline shader. The third control point of every shape is the origin.
const SplineShape kSplineShapes[4] = {
    {4, kSplineAppear[0], {6.7f, -5.2f, 0.0f}, {{-2.6999998f, -9.5f, 5.9f}, {-3.8999999f, -4.5f, 5.7f}, {0, 0, 0}}},
    {5, kSplineAppear[1], {2.9f, -5.2f, 0.0f}, {{-7.6f, -6.2f, 13.3f}, {0.099999905f, -3.0f, 7.0f}, {0, 0, 0}}},
    {2, kSplineAppear[2], {0.0f, -5.2f, 0.0f}, {{-9.6f, -2.0f, 9.6f}, {-8.2f, 2.0f, 3.5f}, {0, 0, 0}}},
    {3, kSplineAppear[3], {3.5f, -6.6f, -5.0f}, {{-6.6f, -7.0000005f, -0.8000002f}, {-8.5f, -1.7999997f, 3.0f}, {0, 0, 0}}},
};

// A worm of length 8 on each path.
const PathWormStyle kWorm = PathWormStyle().radius(0.45f).length(8.0f);

// This particle count is used for each swarm and each stream.
constexpr int32_t kParticles = 1024;
// The streams lead their paths by an eighth of a beat.
constexpr float kStreamLead = 0.125f;

// A stream's emitter: small mud particles from a sphere that rides the
// path, parked out of sight until then.
std::unique_ptr<SphereEmitter> mudEmitter()
{
    auto sphere = std::make_unique<SphereEmitter>();
    sphere->respawn = false;
    sphere->durationBase = 1.0f;
    sphere->durationSpread = 0.5f;
    sphere->massBase = 1.0f;
    sphere->massSpread = 0.0f;
    sphere->lifeBase = 1.0f;
    sphere->lifeSpread = 0.0f;
    sphere->sizeBase = 0.09f;
    sphere->sizeSpread = 0.02f;
    // The sphere starts 10 units below the ground, out of sight until the stream moves it onto the
    // path.
    sphere->center = Vector3(0.0f, -10.0f, 0.0f);
    sphere->radius = 0.3125f;
    sphere->speedBase = 0.0f;
    sphere->speedScale = 0.01875f;
    sphere->sizeRate = -0.01125f;
    return sphere;
}

} // namespace

OutroNodes::OutroNodes(SceneContent& content, SceneTree& tree, const Ref<Mesh>& mesh)
    : content_(content), tree_(tree), mesh_(mesh),
      paths_{content.path(kPathItems[0], 1, true), content.path(kPathItems[1], 1, true)}
{
}

void OutroNodes::addCamera()
{
    tree_.append(CameraBuilder().farPlane(256.0f).build<OutroCamera>(content_));
}

void OutroNodes::addAmbientLight()
{
    Ref<AmbientLight> ambient = tree_.append(makeRef<AmbientLight>());
    ambient->setColour({1.0f, 1.0f, 1.0f});
    ambient->setIntensity(0.15f);
}

void OutroNodes::addFlickeringLights()
{
    // Lights k = 0 to 12 take items 7 to 19. The even ones are warm and the odd ones cool.
    for (int32_t k = 0; k < kFlickerCount; ++k)
        tree_.append(PointLightBuilder()
                         .colour(k % 2 == 0 ? kWarm : kCool)
                         .radius(8.0f)
                         .position(content_.positionAtZero(kFirstFlickerItem + k))
                         .build())
            ->addController(makeRef<OutroPointLightController>());
}

void OutroNodes::lookUpMud()
{
    // The cached program marks that the lookup is done, so the second caller reuses the same
    // program and samplers.
    if (extrude_)
        return;
    extrude_ = content_.program("particle_extrude");
    mud_ = content_.samplers(extrude_, {{"diffuse", "mud.jpg"}, {"specular", "mud.jpg"}});
}

void OutroNodes::addSwarms()
{
    lookUpMud();
    // Returning here leaves the swarms unmade but lets the later calls continue.
    if (!content_.ok())
        return; // buffers are made only from content that is whole so far
    for (const EnvelopePath& path : paths_)
        tree_.append(makeRef<OutroCubeSystem>(extrude_, mud_, path))->init(kParticles);
}

void OutroNodes::addPathLights()
{
    for (const EnvelopePath& path : paths_) {
        const float first = path.firstKeyTime(), span = path.lastKeyTime() - first;
        for (int32_t v = 0; v < kPathLightCount; ++v) {
            // Light v sits v/48 of the way through the key range, so light 47 is the last and no
            // light falls on the last key.
            const float tv = static_cast<float>(v) * 0.020833334f * span + first;
            const Vector3 on = path.at(tv);
            // The offset circles the path with radius 1 in x and z, making one turn per 2 beats of
            // path time, and sits 0.5 above it.
            const Vector3 at(on.x + std::sin(3.1415927f * tv), on.y + 0.5f, on.z + std::cos(3.1415927f * tv));
            tree_.append(PointLightBuilder().colour(v % 2 == 0 ? kWarm : kCool).radius(1.5f).position(at).build());
        }
    }
}

void OutroNodes::addGrounds()
{
    lookUpMud();
    Ref<Program> geometry = content_.program("deferred_geometry");
    // Cobbles (bin 0) and flagstones (bin 1) share one Model under the geometry program. Each is
    // culled by chunks.
    Ref<Model> model = addTo(*tree_.addProgram(geometry), makeRef<Model>(mesh_));
    addTo(*model, content_.material(geometry, {{"diffuse", "cobbles.jpg"}, {"specular", "cobbles_specular.jpg"}}))
        ->addChild(SubModelBuilder(content_, mesh_, 0).culledByChunks().build());
    Ref<SamplerSetNode> flagstones = addTo(
        *model, content_.material(geometry, {{"diffuse", "flagstones.jpg"}, {"specular", "flagstones_specular.jpg"}}));
    flagstones->addChild(SubModelBuilder(content_, mesh_, 1).culledByChunks().build());
    if (!content_.ok())
        return; // buffers are made only from content that is whole so far
    for (const EnvelopePath& path : paths_)
        addTo(*flagstones, makeRef<PathStream>(extrude_, mud_, path, mudEmitter(), kStreamLead))->init(kParticles);
}

void OutroNodes::addWorms()
{
    Ref<Program> dot3 = content_.program("deferred_geometry_dot3");
    Ref<SamplerSetNode> reptile = addTo(
        *tree_.addProgram(dot3),
        content_.material(dot3, {{"diffuse", "reptile.jpg"}, {"bumpmap", "reptile_dot3.jpg"}, {"specular", "white.png"}}));
    if (!content_.ok())
        return; // buffers are made only from content that is whole so far
    for (const EnvelopePath& path : paths_)
        reptile->addChild(makeRef<PathWorm>(path, kWorm));
}

void OutroNodes::addMirroredObject()
{
    Ref<Program> cubemap = content_.program("deferred_geometry_cubemap");
    Ref<Model> model = addTo(*tree_.addProgram(cubemap), makeRef<Model>(mesh_));
    addTo(*model, content_.material(cubemap, {{"cubemap", "NightPath_256_cubemap.dds"}}))
        ->addChild(SubModelBuilder(content_, mesh_, 6).build());
}

void OutroNodes::addSplineShapes()
{
    Ref<Program> spline = content_.program("deferred_geometry_triangle_spline");
    Ref<Model> model = addTo(*tree_.addProgram(spline), makeRef<Model>(mesh_));
    Ref<SamplerSetNode> blueGround = addTo(
        *model, content_.material(spline, {{"diffuse", "blue_ground.jpg"}, {"specular", "blue_ground_specular.jpg"}}));
    for (const SplineShape& s : kSplineShapes) {
        Ref<OutroSplineMesh> shape =
            makeRef<OutroSplineMesh>(content_.bin(mesh_, s.bin), s.controlPoints, s.appearTime);
        // In Translate mode only the listed position moves each shape.
        shape->transform().mode = TransformMode::Translate;
        shape->transform().position = s.position;
        blueGround->addChild(shape);
    }
}

} // namespace orvo::outro
