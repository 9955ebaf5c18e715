#pragma once

// Where things stand in the Electric chair's room, shared by its model
// (echair-1.rmsh, which is modelled in place, in world units) and its
// scene file (echair.lws, whose camera, cables, worms and head move
// through the room).
//
// The chamber lies at the -z end; from its mouth a corridor runs along +z
// to the corridor's far wall. The chair stands in the chamber facing up
// the corridor. The demo hangs its four corridor lights on the centre line
// at y = 2.6, z = -13, -9, -5, -1, switching them on in that order: the
// first hangs in the chamber just in front of the chair, so that the chair
// is lit from the moment its strips come on, the other three along the
// corridor.

#include <glm/glm.hpp>

namespace contentgen::echair {

// The corridor lights' z, in the order they come on, and their height.
constexpr float kCorridorLights[4] = {-13.0f, -9.0f, -5.0f, -1.0f};
constexpr float kCorridorLightHeight = 2.6f;

// The chamber: x in [-kChamberHalfWidth, kChamberHalfWidth], z in
// [kChamberBack, kChamberMouth], floor at y = 0.
constexpr float kChamberHalfWidth = 4.0f;
constexpr float kChamberMouth = -11.2f;
constexpr float kChamberBack = kChamberMouth - 6.5f;
constexpr float kChamberHeight = 4.5f;
// The corridor: x in [-kCorridorHalfWidth, kCorridorHalfWidth], z in
// [kChamberMouth, kCorridorEnd].
constexpr float kCorridorHalfWidth = 1.6f;
constexpr float kCorridorHeight = 3.2f;
constexpr float kCorridorEnd = kChamberMouth + 15.0f;

// The chair: its seat centred over chairPosition(), facing +z, a unit
// behind the first corridor light.
inline glm::vec3 chairPosition() { return {0.0f, 0.0f, kChamberMouth - 2.8f}; }
constexpr float kSeatHeight = 0.55f;
// The top of the electrode cap that hangs over the seat, where the cables
// end.
inline glm::vec3 capPosition() { return chairPosition() + glm::vec3(0.0f, 1.66f, -0.12f); }

// The flash planes across the corridor: their z, and their size and
// centre height. They stand near the chamber, so that the camera can close
// in on the chair without passing through one.
constexpr float kFlashPlanes[3] = {kChamberMouth + 0.6f, kChamberMouth + 2.2f, kChamberMouth + 3.8f};
constexpr float kFlashHalfWidth = 1.2f, kFlashHalfHeight = 0.9f, kFlashCentreHeight = 1.5f;

} // namespace contentgen::echair
