#pragma once

// The cathedral's plan, shared by its model ("katedral-1.rmsh", modelled in
// world units) and its scene file ("katedral.lws"). The nave runs along +x
// from the west wall to the east window; the demo's lamps hang in seven
// rows along it, one bay (9.75) apart, from x = 0 to x = 117.

#include <glm/glm.hpp>

namespace contentgen::katedral {

constexpr float kBay = 9.75f;
constexpr int kPiers = 14;                      // per side
constexpr float kFirstPierX = -kBay * 0.5f;     // piers stand between lamp columns
inline float pierX(int i) { return kFirstPierX + kBay * static_cast<float>(i); }

constexpr float kWestX = -14.0f, kEastX = 132.0f;
constexpr float kArcadeZ = 17.0f;               // pier axis, both sides (+ and -)
constexpr float kWallHalf = 1.0f;               // the nave walls stand at 16..18
constexpr float kNaveInner = kArcadeZ - kWallHalf;
constexpr float kOuterZ = 40.0f;                // aisle walls' inner face
constexpr float kOuterThick = 2.0f;
constexpr float kPierHalf = 1.5f;
constexpr float kCapitalY = 18.0f;              // arcade springing
constexpr float kArcadeApexY = 24.5f;
constexpr float kGalleryY = 26.0f;              // the railing's foot
constexpr float kClerestoryY = 30.5f;           // window sill
constexpr float kVaultSpringY = 42.0f;
constexpr float kVaultApexY = 54.0f;
constexpr float kAisleSpringY = 22.0f;
constexpr float kAisleApexY = 30.0f;

// Lamps, in the demo's rows.
constexpr float kLowLampY = 8.75f, kHighLampY = 37.5f, kAisleLampY = 12.5f;
constexpr float kLowLampZ = 20.0f, kHighLampZ = 15.0f, kAisleLampZ = 37.5f;

// The six chains hang across the nave from the vault's springing, each
// between the two piers of one pier pair; their anchors are iron plates on
// the vaulting shafts' faces.
constexpr float kChainAnchorY = 40.5f;
constexpr float kChainAnchorZ = 14.9f;
constexpr int kChainPier[6] = {6, 7, 10, 2, 4, 8}; // pier pair of chain 0-5
inline glm::vec3 chainAnchor(int chain, float side)
{
    return {pierX(kChainPier[chain]), kChainAnchorY, side * kChainAnchorZ};
}

// Where the floor has given way to a wide bed of grass near the sanctuary,
// and its half-widths along x and z.
constexpr float kGrassBedX = 104.0f, kGrassBedZ = -3.0f;
constexpr float kGrassBedRadiusX = 3.5f, kGrassBedRadiusZ = 2.5f;

} // namespace contentgen::katedral
