#pragma once

#include "core/Ref.h"
#include "core/Vector3.h"
#include "gpu/Mesh.h"
#include "renderer/DeferredScenePart.h"

#include <functional>

namespace orvo::test {

// Textures the pipeline looks up by catalogue name, made in memory so that
// renderer tests need no image files: "pointlight.png" (a soft round
// sprite), "perlin_noise_seamless.jpg" (noise), "cubelight_cube.dds" (a
// cube map, white but for a green +Y face), and the test scene's own
// "test_checker" (grey checks) and "test_specular".
void registerPipelineTextures();

// The renderer's targets, framebuffers and programs for a width × height
// picture, and the textures above: what a test application loads in place
// of the demo's content. False when the renderer's resources fail.
bool loadPipelineContent(int32_t width, int32_t height);

// One mesh of two bins: 0 a 24 x 24 floor at y = 0 (texture repeating every
// 4 units), 1 a unit cube centred
// on the origin. POSITION, NORMAL, TEXCOORD; 16-bit indices.
corvane::Ref<corvane::Mesh> makeFloorAndCubeMesh();

struct TestBox {
    corvane::Vector3 centre;
    float size;
};

// A small scene for the pipeline: a checked floor and three boxes, a
// shadow-casting directional light, an orange and a blue point light, a
// cube light turned upside down and a dim ambient light, seen from above
// the front.
class TestScenePart : public DeferredScenePart {
public:
    struct Options {
        bool shadowLight = true; // register the sun as shadow light
        bool pointLights = true;
        bool cubeLight = true;
    };

    TestScenePart();
    explicit TestScenePart(Options options);

    corvane::Ref<corvane::Scene> buildScene() override;
    // Runs onUpdate, then the base update.
    void update(float beat) override;

    // Called with the beat before every update: switch features here.
    std::function<void(TestScenePart&, float)> onUpdate;

    // Window position (pixels from the left, pixels from the top) of a world
    // point in a picture of the given size.
    void project(const corvane::Vector3& world, int width, int height, float& x, float& y) const;
    // A floor point in the shadow of the box: a point inside the box carried
    // away from the sun down to the floor.
    corvane::Vector3 shadowProbe(const TestBox& box) const;
    // Unit vector from the scene towards the sun.
    corvane::Vector3 sunDirection() const;

    static const TestBox kBoxes[3];
    static const corvane::Vector3 kOrangeLight, kOrangeColour;
    static const corvane::Vector3 kBlueLight, kBlueColour;
    static const corvane::Vector3 kCubeLight;
    static constexpr float kPointRadius = 3.5f;

    corvane::Ref<corvane::PointLight> orangeLight, blueLight;
    corvane::Ref<corvane::CubeLight> cubeLight;
    corvane::Ref<corvane::DirectionalLight> sun;
    corvane::Ref<corvane::AmbientLight> ambient;
    corvane::Ref<corvane::Camera> sceneCamera;

private:
    Options options_;
};

} // namespace orvo::test
