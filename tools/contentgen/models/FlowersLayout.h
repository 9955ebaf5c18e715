#pragma once

// The Flowers garden's shape, shared by its model ("flowers-1.rmsh": the
// ground's relief) and its scene file ("flowers.lws": where the flowers
// stand and the worms crawl, on that relief).

#include <glm/glm.hpp>

#include <cmath>

namespace contentgen::flowers {

// The mossy ground: a square of kGroundSize around the origin (world
// coordinates), gently rolling.
constexpr float kGroundSize = 24.0f;

// The ground's height at (x, z): two slow swells and a finer ripple,
// within about +-0.2 of y = 0.
inline float groundHeight(float x, float z)
{
    return 0.11f * std::sin(0.55f * x + 0.3f * z) + 0.07f * std::sin(0.8f * z - 0.45f * x + 1.3f) +
           0.02f * std::sin(2.3f * x + 1.7f) * std::sin(2.1f * z);
}

// A flower's measures in its own frame (base on y = 0, +y up): the head's
// centre and the five petal lamps, petal k towards heading k * 72 degrees
// from +z round to +x, its lamp hanging kLampRadius out at kLampHeight
// (the lights the scene hangs there sit at 0.9 of the petal's reach).
constexpr float kHeadHeight = 0.55f;
constexpr float kLampRadius = 0.756f;
constexpr float kLampHeight = 0.7f;
constexpr int kPetals = 5;

// Where the thirteen flowers stand (x, z) and how far they are turned
// (heading, in steps of a tenth of a turn, so that the petals point the
// same ways whichever sense the heading is applied in: k * 72 degrees plus
// 0 or 36), flower d at kFlowers[d]: the first ones to flash near the
// camera's start at +z, the last ones in a cluster at the far end, flower
// 8 (which never flashes) off to the side.
struct FlowerSpot {
    float x, z;
    int turn; // heading = turn * 36 degrees
    float heading() const { return 0.62831853f * static_cast<float>(turn); }
};
constexpr int kFlowerCount = 13;
constexpr FlowerSpot kFlowers[kFlowerCount] = {
    {0.0f, 3.8f, 1},   {-1.1f, 6.2f, 3},  {1.0f, 5.6f, 0},   {-1.2f, 1.6f, 2},  {0.6f, -0.2f, 4},
    {2.0f, -2.2f, 1},  {0.6f, -4.2f, 3},  {-1.2f, -5.8f, 0}, {3.2f, 1.0f, 2},   {-0.7f, -8.0f, 1},
    {1.3f, -7.9f, 4},  {-0.2f, -10.1f, 3}, {1.9f, -9.8f, 0},
};

// The directions (radians from +z round to +x) the petals of a flower
// with the given turn point to: turn * 36 + k * 72 degrees.
inline float petalDirection(int turn, int k)
{
    return 0.62831853f * static_cast<float>(turn + 2 * k);
}

} // namespace contentgen::flowers
