/*
 * Builds the cube stormer's tree from rubiks.lws through CubeStormerNodes. Each frame it then sets
 * its post effects and draws the star bursts into the light buffer. buildScene keeps the bursts
 * and the room for later use, and drawIntoLightBuffer draws only while the bursts exist and are
 * visible.
 */
#include "scenes/cubestormer/CubeStormer.h"

#include "gpu/RenderStates.h"
#include "renderer/Uniforms.h"
#include "scenes/cubestormer/CubeStormerControllers.h"
#include "scenes/common/SceneTree.h"
#include "scenes/cubestormer/Cues.h"

namespace orvo::cubestormer {

using namespace corvane;

namespace {

constexpr float kPi = 3.14159265358979f;
const Vector3 kOrange(0.9372549f, 0.42352942f, 0.07058824f);
const Vector3 kPaleBlue(0.6f, 0.8f, 1.0f);

} // namespace

// The first two values of each row are its first and last scene items, giving 96, 144, 48 and 48
// lights. Only the second row passes two more cue values. The last two rows read the same items
// and differ in the sign of one value.
const PulsingRow CubeStormer::kPulsingRows[4] = {
    {68, 163, kOrange, 1.0f, 1.0f, 0.0f, 1.0f / kPi, 8.0f},
    {164, 307, kOrange, 1.0f, 1.1f, 0.0f, 1.0f / (2.0f * kPi), 8.0f, kFirstHallLight,
     kRoomAppears},
    {308, 355, kPaleBlue, 1.5f, 1.0f, -1.6f, 1.0f / (2.0f * kPi), -8.0f},
    {308, 355, kPaleBlue, 1.5f, 1.0f, 1.6f, 1.0f / (2.0f * kPi), -8.0f},
};

Ref<Scene> CubeStormer::buildScene()
{
    SceneContent content;
    SceneTree tree;
    // A failed load still ends through finish, which prints the fault and returns null.
    if (!content.loadScene(scenePath_, kMinItems))
        return tree.finish(content);
    CubeStormerNodes nodes(content, tree);
    nodes.addCamera();                   // the last item
    nodes.addAmbientLight();
    for (const PulsingRow& row : kPulsingRows)
        nodes.addPulsingRow(row);        // items 68-355
    nodes.addSteadyLights();
    nodes.addMachine();                  // items 27-54
    room_ = nodes.addRoom();
    nodes.addCube();                     // items 0-25
    nodes.addWorms();                    // items 57-66
    nodes.addMirror();
    bursts_ = nodes.addBursts();
    Ref<Program> particles = content.program("deferred_animated_particle");
    // A missing particle program or texture is recorded in content here, before finish checks it.
    burstSprites_ =
        ParticleSprites(particles, content.samplers(particles, {{"normal_depth", "normal_depth"}, {"particle", "mirel_stjerne.png"}}))
            .smoothness(1.0f);
    return tree.finish(content);
}

void CubeStormer::update(float beat)
{
    // Set on every call, before the base update runs.
    glowEnabled = true;
    streaksEnabled = true;
    depthOfField = false;
    LightStreaksEngine& streaks = lightStreaks();
    // Two streak directions, mirrored across the vertical axis.
    streaks.direction1[0] = 0.25f;
    streaks.direction1[1] = 0.25f;
    streaks.direction2[0] = -0.25f;
    streaks.direction2[1] = 0.25f;
    DeferredScenePart::update(beat);
}

void CubeStormer::drawIntoLightBuffer(Device& device, const Matrix4& view, float beat)
{
    // Nothing is drawn when the build never reached the bursts or while they are hidden.
    if (!bursts_ || !bursts_->visible())
        return;
    BlendState blend;
    blend.enabled = true;
    device.applyBlendState(blend);
    RasterState raster;
    // Culling is off, so each sprite is drawn whichever way it faces.
    raster.cullEnabled = false;
    device.applyRasterState(raster);

    burstSprites_.draw(device, view, invViewport(), *bursts_, beat);
}

} // namespace orvo::cubestormer
