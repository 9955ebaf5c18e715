#pragma once

// Where the parts of the cube-solving machine sit, shared by its model
// (cubestormer-1.rmsh) and its scene file (rubiks.lws) so that the arms'
// joints, the lamps and the rows of lights meet the geometry.
//
// The machine stands around the z axis: the puzzle cube at the origin, a
// frame ring in the xy plane around it, four arms mounted on the ring at
// +x, +y, -x and -y reaching in towards the cube, a sand-coloured platform
// below. The camera looks at it mostly from +z.

#include "scenes/OutroLayout.h"

#include <glm/glm.hpp>

namespace contentgen::cubestormer {

constexpr float kPi = 3.14159265358979f;

// The frame ring: a band in the xy plane between two radii, ±kRingDepth
// deep along z.
constexpr float kRingInner = 5.6f;
constexpr float kRingOuter = 6.6f;
constexpr float kRingDepth = 0.9f;
// The chrome hoops in front of and behind the puzzle cube; the first row
// of lights runs around their inner side.
constexpr float kHoopRadius = 2.35f;
constexpr float kHoopTube = 0.07f;
constexpr float kHoopZ = 1.95f;

// The platform's top face; the platform is a disc that stands on the hall's
// floor (the outro's courtyard at its scale, shown from 544).
constexpr float kFloorY = -7.0f;
constexpr float kPlatformRadius = 10.6f;
constexpr float kHallFloorY = outro::kGround * outro::kRoomScale;
// A ring of lights on the hall's floor, close to the foot of the terraces
// so that they light the first risers as well as the floor.
constexpr float kHallLightRing = outro::kTerracesFrom * outro::kRoomScale - 0.6f;

// Arm m (0 to 3) stands at angle m * 90 degrees from +x (so at +x, +y, -x,
// -y); its base slides along the radius between these distances.
constexpr float kArmRestRadius = 5.0f;
constexpr float kArmGripRadius = 4.45f;
inline float armAngle(int m)
{
    return static_cast<float>(m) * 0.5f * kPi;
}

// An arm in its base's frame: +y points at the cube, the chains move in
// the base's xy plane. Each chain is upper arm (layer 2), forearm (layer 3)
// and claw (layer 4), each part's joint at its mesh origin and its bone
// along its +y.
constexpr glm::vec2 kShoulder{0.5f, 0.45f}; // chain A; chain B is mirrored in x
constexpr float kUpperArm = 1.1f;
constexpr float kForearm = 1.0f;
// The claw: a shaft up +y to kClawReach, then a crossbar towards -x ending
// in the lamp housing. The lamp sits where the scene's chain-end light is.
constexpr float kClawReach = 1.8f;
constexpr glm::vec3 kLampInClaw{-1.0f, 1.8f, 0.0f};

// The base pedestal (centred on its origin): width along x, length along
// its local y (radial), depth along z.
constexpr glm::vec3 kBaseSize{1.7f, 1.0f, 1.3f};

} // namespace contentgen::cubestormer
