// cubestormer-1.rmsh: the cube-solving machine. The arms' parts are built
// in their own frames (joint at the origin, bone along +y), the rest in
// world coordinates around the puzzle cube at the origin (see
// CubeStormerLayout.h).
//
// Bins: 0 arm base, 1 upper arm, 2 forearm, 3 claw (with its lamp), 4 frame
// ring, 5 arm rails and rear braces, 6 platform, 7 plinths, 8 chrome hoops
// and rails (drawn with a cube map).

#include "models/Builders.h"
#include "models/CubeStormerLayout.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <vector>

namespace contentgen::models {

namespace {

using namespace meshes;
using namespace cubestormer;

// Texture repeats: metal every 1.5 units, the platform every 4.
constexpr float kMetalRepeat = 1.5f;
constexpr float kStoneRepeat = 4.0f;

Mesh placed(Mesh mesh, const glm::vec3& at)
{
    return std::move(mesh.translate(at));
}

// A cylinder along z, centred on `at`.
Mesh axle(float radius, float length, const glm::vec3& at, int segments = 20)
{
    Mesh m = cylinder(radius, length, segments, true, 0.02f);
    m.translate({0.0f, -0.5f * length, 0.0f});
    m.rotate(0.5f * kPi, {1.0f, 0.0f, 0.0f});
    m.translate(at);
    return m;
}

// A bevelled bar from a to b in the xy plane, `width` across and `depth`
// along z.
Mesh bar(glm::vec2 a, glm::vec2 b, float width, float depth, float z = 0.0f)
{
    const glm::vec2 d = b - a;
    const float length = glm::length(d);
    Mesh m = box({width, length, depth}, 0.03f, 2);
    m.rotate(std::atan2(-d.x, d.y), {0.0f, 0.0f, 1.0f});
    m.translate(glm::vec3(0.5f * (a + b), z));
    return m;
}

Mesh finish(Mesh mesh, float repeat)
{
    mesh.project(Projection::Box, repeat);
    mesh.computeTangents();
    return mesh;
}

// --- the arm, in its parts' frames ---

Mesh armBase()
{
    Mesh m = box(kBaseSize, 0.08f, 2);
    // The shoulders, one per chain.
    for (float side : {1.0f, -1.0f})
        m.append(axle(0.2f, 0.55f, {side * kShoulder.x, kShoulder.y, 0.0f}));
    // A slide block underneath that runs in the rails, and a cover plate.
    m.append(placed(box({1.1f, 0.7f, 1.5f}, 0.05f), {0.0f, -0.5f, 0.0f}));
    m.append(placed(box({1.2f, 0.12f, 1.0f}, 0.03f), {0.0f, 0.02f, 0.66f}));
    // Bolt heads on the front face.
    for (float x : {-0.6f, 0.6f})
        for (float y : {-0.3f, 0.3f})
            m.append(axle(0.06f, 0.08f, {x, y, 0.68f}, 8));
    return finish(std::move(m), kMetalRepeat);
}

// A bone of an arm, joint at the origin, along +y: a hub at each joint, a
// bevelled bar between them (`thickness` across, 1.4 times that deep) and
// a hydraulic cylinder beside it at `pistonX`.
Mesh bone(float length, float hub, float thickness, float pistonX)
{
    Mesh m = axle(hub, 2.2f * hub, {0.0f, 0.0f, 0.0f});
    m.append(bar({0.0f, 0.0f}, {0.0f, length}, thickness, 1.4f * thickness));
    m.append(axle(0.9f * hub, 2.0f * hub, {0.0f, length, 0.0f}));
    Mesh piston = cylinder(0.28f * thickness, 0.78f * length, 12, true);
    piston.translate({pistonX, 0.11f * length, 0.0f});
    m.append(piston);
    return finish(std::move(m), kMetalRepeat);
}

Mesh upperArm() { return bone(kUpperArm, 0.19f, 0.22f, 0.17f); }

Mesh forearm() { return bone(kForearm, 0.16f, 0.17f, -0.13f); }

// The claw: a shaft up to the reach, a crossbar towards -x and a lamp
// shade around the lamp (the light sits at kLampInClaw, in the open).
Mesh claw()
{
    Mesh m = axle(0.13f, 0.3f, {0.0f, 0.0f, 0.0f});
    m.append(bar({0.0f, 0.0f}, {0.0f, kClawReach + 0.08f}, 0.15f, 0.2f));
    m.append(bar({0.07f, kClawReach}, {kLampInClaw.x + 0.16f, kClawReach}, 0.15f, 0.2f));
    // Grip pads on the crossbar's underside.
    for (float x : {-0.3f, -0.6f})
        m.append(placed(box({0.14f, 0.08f, 0.26f}, 0.02f), {x, kClawReach - 0.1f, 0.0f}));
    // The shade: a ring around the lamp, open on both sides.
    Mesh shade = torus(0.17f, 0.045f, 20, 8);
    shade.rotate(0.5f * kPi, {0.0f, 0.0f, 1.0f});
    shade.translate(kLampInClaw);
    m.append(shade);
    return finish(std::move(m), kMetalRepeat);
}

// --- the machine around the cube, in world coordinates ---

// The frame ring: 32 bevelled segments with flanges between them.
Mesh frameRing()
{
    Mesh m;
    const int segments = 32;
    const float mid = 0.5f * (kRingInner + kRingOuter);
    const float width = kRingOuter - kRingInner;
    const float chord = 2.0f * kRingOuter * std::sin(kPi / segments);
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / segments;
        Mesh segment = box({chord, width, 2.0f * kRingDepth}, 0.04f, 2);
        segment.rotate(a - 0.5f * kPi, {0.0f, 0.0f, 1.0f});
        segment.translate({mid * std::cos(a), mid * std::sin(a), 0.0f});
        m.append(segment);
        const float f = 2.0f * kPi * static_cast<float>(i) / segments;
        Mesh flange = box({0.14f, width + 0.16f, 2.0f * kRingDepth + 0.16f}, 0.03f);
        flange.rotate(f - 0.5f * kPi, {0.0f, 0.0f, 1.0f});
        flange.translate({mid * std::cos(f), mid * std::sin(f), 0.0f});
        m.append(flange);
    }
    return finish(std::move(m), kMetalRepeat);
}

// Rails the arm bases slide in, and braces across the back of the ring.
Mesh railsAndBraces()
{
    Mesh m;
    for (int arm = 0; arm < 4; ++arm) {
        const float a = armAngle(arm);
        const glm::vec2 radial(std::cos(a), std::sin(a));
        for (float z : {-0.82f, 0.82f})
            m.append(bar(radial * 3.9f, radial * (kRingInner + 0.1f), 0.3f, 0.16f, z));
        // The end plate bolted to the ring.
        Mesh plate = box({1.9f, 0.2f, 2.0f}, 0.04f);
        plate.rotate(a - 0.5f * kPi, {0.0f, 0.0f, 1.0f});
        plate.translate(glm::vec3(radial * (kRingInner - 0.05f), 0.0f));
        m.append(plate);
    }
    // A cross of braces behind the cube, corner to corner.
    const float r = kRingInner + 0.2f;
    const float d = r * 0.70710678f;
    m.append(bar({-d, -d}, {d, d}, 0.35f, 0.3f, -2.1f));
    m.append(bar({-d, d}, {d, -d}, 0.35f, 0.3f, -2.1f));
    m.append(axle(0.55f, 0.5f, {0.0f, 0.0f, -2.1f}, 28));
    return finish(std::move(m), kMetalRepeat);
}

// A round platform: it stands on the hall's floor (the outro's courtyard at
// 0.072) and leaves a ring of that floor free before the terraces.
Mesh platform()
{
    Mesh m = cylinder(kPlatformRadius, kFloorY - kHallFloorY + 0.05f, 96, true, 0.1f);
    m.translate({0.0f, kHallFloorY - 0.05f, 0.0f});
    return finish(std::move(m), kStoneRepeat);
}

// Two plinths that carry the ring, and a kerb around the platform's edge.
Mesh plinths()
{
    Mesh m;
    for (float x : {-3.0f, 3.0f}) {
        Mesh block = box({1.6f, 1.6f, 2.6f}, 0.08f, 2);
        block.translate({x, kFloorY + 0.8f, 0.0f});
        m.append(block);
        Mesh step = box({2.4f, 0.3f, 3.4f}, 0.05f);
        step.translate({x, kFloorY + 0.15f, 0.0f});
        m.append(step);
    }
    Mesh kerb = torus(kPlatformRadius - 0.5f, 0.25f, 96, 8);
    kerb.translate({0.0f, kFloorY, 0.0f});
    m.append(kerb);
    return finish(std::move(m), kStoneRepeat * 0.5f);
}

// Chrome: hoops in front of and behind the puzzle cube, and two rails on
// the platform.
Mesh chrome()
{
    Mesh m;
    for (float z : {-kHoopZ, kHoopZ}) {
        Mesh hoop = torus(kHoopRadius, kHoopTube, 64, 10);
        hoop.rotate(0.5f * kPi, {1.0f, 0.0f, 0.0f});
        hoop.translate({0.0f, 0.0f, z});
        m.append(hoop);
        // Four spokes hold each hoop to the ring, between the arms.
        for (int i = 0; i < 4; ++i) {
            const float a = (0.25f + 0.5f * static_cast<float>(i)) * kPi;
            const glm::vec3 dir(std::cos(a), std::sin(a), 0.0f);
            m.append(
                tube({dir * kHoopRadius + glm::vec3(0, 0, z), dir * kRingInner + glm::vec3(0, 0, 0.6f * z / kHoopZ)},
                    0.05f, 10));
        }
    }
    for (float x : {-2.8f, 2.8f})
        m.append(tube({{x, kFloorY + 0.12f, -9.5f}, {x, kFloorY + 0.12f, 9.5f}}, 0.1f, 12));
    return finish(std::move(m), kMetalRepeat);
}

} // namespace

Model cubeStormerModel()
{
    Model model;
    model.addBin(armBase(), "arm base", "brushed_metal.jpg");
    model.addBin(upperArm(), "upper arm", "brushed_metal.jpg");
    model.addBin(forearm(), "forearm", "brushed_metal.jpg");
    model.addBin(claw(), "claw with lamp", "brushed_metal.jpg");
    model.addBin(frameRing(), "frame ring", "blue_rusted_metal.jpg");
    model.addBin(railsAndBraces(), "arm rails, rear braces", "blue_rusted_metal.jpg");
    model.addBin(platform(), "platform", "sand.jpg");
    model.addBin(plinths(), "plinths and kerbs", "sand.jpg");
    model.addBin(chrome(), "chrome hoops and rails", "white.png");
    return model;
}

} // namespace contentgen::models
