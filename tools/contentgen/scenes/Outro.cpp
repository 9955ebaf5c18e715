// outro.lws: two trails wind over the night courtyard around its
// mirrored spire; thirteen lights stand about; the camera comes down into
// the yard, circles it, frames the spline shapes as they grow (600.5-605)
// and comes to rest for the last chord. Everything stands on the ground of
// OutroLayout.h, far below the places the scene gives the spline shapes:
// their meshes reach down to it.

#include "scenes/Builders.h"
#include "scenes/OutroLayout.h"
#include "score/Score.h"

#include <cmath>

namespace contentgen::scenes {

namespace {

using outro::kCentre;
using outro::kGround;
constexpr double kPi = 3.14159265358979323846;

// A trail over [from, to]: it circles the centre `turns` times at a
// breathing radius, rising and dipping a little, one key per beat.
void trail(Item& item, double from, double to, double phase, double direction, double turns)
{
    for (double b = from; b <= to + 1e-9; b += 1.0) {
        const double u = (b - from) / (to - from);
        const double angle = phase + direction * u * turns * 2.0 * kPi;
        const double radius = 11.0 + 2.0 * std::sin(u * 7.0 * kPi + phase);
        const double height = 0.9 + 0.55 * std::sin(u * 11.0 * kPi + 2.0 * phase);
        item.position(b, {kCentre.x + radius * std::sin(angle), kGround + height, kCentre.z + radius * std::cos(angle)});
    }
}

// A camera cut: the shot before ends at `beat` and the next starts there.
void cut(Item& camera, double beat, const glm::vec3& eyeBefore, const glm::vec3& atBefore, const glm::vec3& eye,
         const glm::vec3& at)
{
    camera.lookAt(beat - 0.01, eyeBefore, atBefore);
    camera.lookAt(beat, eye, at, Shape::Stepped);
}

glm::vec3 aroundCentre(double angle, double radius, double height)
{
    return {kCentre.x + radius * std::sin(angle), kGround + height, kCentre.z + radius * std::cos(angle)};
}

} // namespace

SceneFile buildOutroScene()
{
    SceneFile scene;
    const glm::vec3 centre = kCentre + glm::vec3(0.0f, 2.0f, 0.0f);

    // Items 0-4: not read by the scene (the courtyard's own objects).
    for (int layer = 1; layer <= 5; ++layer)
        scene.object("outro-1.lwo", layer).position(0, {0, 0, 0});

    // Items 5, 6: the two trails (worm, stream, cube swarm and 48 lights each).
    trail(scene.object("outro_path_a.lwo"), 561, 629, 0.0, 1.0, 1.5);
    trail(scene.object("outro_path_b.lwo"), 563, 630, kPi, -1.0, 1.25);

    // Items 7-19: thirteen flickering lights, at varied heights so that
    // each flickers in its own way: the even ones close around the centre,
    // half of them high among the spline shapes' blades, the odd ones low
    // over the trails.
    for (int k = 0; k < 13; ++k) {
        const double angle = k * 2.0 * kPi / 13.0 + 0.2;
        const bool inner = k % 2 == 0;
        const double height = inner ? 1.6 + 2.8 * ((k / 2) % 2) : 0.8 + 0.35 * (k % 4);
        scene.light().position(0, aroundCentre(angle, inner ? 5.5 : 13.5, height));
    }

    // Item 20, last: the camera. It looks past the spire at the trails
    // beside it rather than at the spire itself.
    Item& camera = scene.camera();
    auto besideSpire = [](double cameraAngle) { return aroundCentre(cameraAngle + 1.1, 6.0, 1.6); };
    // 560-576: down into the courtyard from high above its front.
    camera.lookAt(560, aroundCentre(0.25, 24.0, 14.0), besideSpire(0.25));
    camera.lookAt(568, aroundCentre(0.1, 20.0, 8.0), besideSpire(0.1));
    // 576-600: circling the yard at the trails' height, on the "phrase" crash.
    cut(camera, 576, aroundCentre(-0.05, 16.0, 4.5), besideSpire(-0.05), aroundCentre(-1.2, 15.0, 3.0),
        besideSpire(-1.2));
    camera.lookAt(584, aroundCentre(-0.4, 14.0, 3.5), besideSpire(-0.4));
    camera.lookAt(592, aroundCentre(0.4, 14.5, 4.0), besideSpire(0.4));
    // 600-620: the spline shapes growing, seen from the front, far enough
    // back that their tips stay in the frame.
    const glm::vec3 shapes{2.0f, kGround + 5.5f, 0.5f};
    cut(camera, 600, aroundCentre(0.9, 15.0, 4.5), besideSpire(0.9), glm::vec3(6.0f, kGround + 3.5f, 19.0f), shapes);
    camera.lookAt(610, glm::vec3(2.5f, kGround + 4.5f, 20.0f), shapes);
    camera.lookAt(619, glm::vec3(-1.5f, kGround + 5.0f, 19.5f), shapes);
    // 620-632: pulling back as the shapes fold, at rest for the last chord.
    camera.lookAt(626, glm::vec3(-1.0f, kGround + 8.0f, 23.0f), centre);
    camera.lookAt(628, glm::vec3(-0.8f, kGround + 8.2f, 23.5f), centre);
    camera.lookAt(632, glm::vec3(-0.8f, kGround + 8.2f, 23.5f), centre);
    return scene;
}

} // namespace contentgen::scenes
