#pragma once

// Where things stand in the Electric chair's room, shared by its model
// (echair-1.rmsh, which is modelled in place, in world units) and its
// scene file (echair.lws, whose camera, cables, worms and head move
// through the room).
//
// A corridor runs along -z from its far wall to the chamber, where the
// chair stands facing back down the corridor. The corridor lights hang on
// its centre line at y = 2.6, z = -13, -9, -5, -1 (placed by the demo).

#include <glm/glm.hpp>

namespace contentgen::echair {

// The chamber: x in [-kChamberHalfWidth, kChamberHalfWidth], z in
// [0, kChamberDepth], floor at y = 0.
constexpr float kChamberHalfWidth = 4.0f;
constexpr float kChamberDepth = 6.5f;
constexpr float kChamberHeight = 4.5f;
// The corridor: x in [-kCorridorHalfWidth, kCorridorHalfWidth], z in
// [kCorridorEnd, 0].
constexpr float kCorridorHalfWidth = 1.6f;
constexpr float kCorridorHeight = 3.2f;
constexpr float kCorridorEnd = -15.0f;

// The chair: its seat centred over chairPosition(), facing -z, near enough
// to the corridor's mouth for its last light to reach it.
inline glm::vec3 chairPosition() { return {0.0f, 0.0f, 2.8f}; }
constexpr float kSeatHeight = 0.55f;
// The top of the electrode cap that hangs over the seat, where the cables
// end.
inline glm::vec3 capPosition() { return chairPosition() + glm::vec3(0.0f, 1.66f, 0.12f); }

// The flash planes across the corridor: their z, and their size and
// centre height.
constexpr float kFlashPlanes[3] = {-2.0f, -5.5f, -9.0f};
constexpr float kFlashHalfWidth = 1.2f, kFlashHalfHeight = 0.9f, kFlashCentreHeight = 1.5f;

} // namespace contentgen::echair
