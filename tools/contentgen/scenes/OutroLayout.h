#pragma once

// Where the outro's courtyard lies, shared by its model and its scene file.
//
// The same cobbles and flagstones are the cube stormer's room at 0.072 of
// the size, around its machine at the origin: the ground lies where the
// machine's platform stands on it (7.8 below the puzzle cube there), and
// the courtyard's wall closes it well outside the platform but inside the
// outro's far plane from anywhere the outro's camera goes.

#include <glm/glm.hpp>

namespace contentgen::outro {

// The cube stormer draws the courtyard at this scale.
constexpr float kRoomScale = 0.072f;
constexpr float kGround = -108.0f;
const glm::vec3 kCentre{0.0f, kGround, 0.0f};
// The cobbled yard, the flagstones around it up to the terraces, and the
// wall behind the terraces.
constexpr float kYardRadius = 40.0f;
constexpr float kTerracesFrom = 188.0f;
constexpr float kWallRadius = 222.0f;
constexpr float kWallHeight = 236.0f;
constexpr float kTerracesHeight = 54.0f;
// The centrepiece: a mirrored spire whose orb sits where the trails'
// particle streams gather before they start.
constexpr float kOrbRadius = 1.5f;
const glm::vec3 kOrbCentre{0.0f, -10.0f, 0.0f};
// The camera stays within this distance of the centre's axis.
constexpr float kCameraReach = 24.0f;

// The four spline shapes: where the scene places each (bins 4, 5, 2, 3 in
// the order they appear) and where its root stands on the ground.
struct ShapePlace {
    glm::vec3 place;
    glm::vec3 root;
};
const ShapePlace kShapes[4] = {
    {{6.7f, -5.2f, 0.0f}, {6.4f, kGround, 0.8f}},
    {{2.9f, -5.2f, 0.0f}, {3.4f, kGround, 3.9f}},
    {{0.0f, -5.2f, 0.0f}, {-4.3f, kGround, 2.0f}},
    {{3.5f, -6.6f, -5.0f}, {2.6f, kGround, -4.6f}},
};

} // namespace contentgen::outro
