#pragma once

// Where things are in the Maskiner machine hall, shared by the model
// ("maskiner-1.rmsh") and the scene file ("maskiner_i_nirvana.lws") so
// that pistons stand in their cylinders and pipes leave from their
// fittings. Units are scene units; +y up, the camera side is +z.
//
// One machine (bins 0-5) is modelled around x = 0; the demo places five
// copies 2.6 apart, centred on x = 0. The hall, the hand and the star are
// modelled in world coordinates.

#include <glm/glm.hpp>

namespace contentgen::maskiner {

constexpr int kMachines = 5;
constexpr float kMachineSpacing = 2.6f;
inline float machineX(int i) { return static_cast<float>(i) * kMachineSpacing - 2.0f * kMachineSpacing; }

// The hammer swings about the x axis through this point of the machine
// frame; a pitch key of +0.1 puts its head on the anvil.
constexpr float kPivotY = 0.9014588f;
constexpr float kHammerReach = 0.9f;     // pivot to the head's centre, along +z
constexpr float kAnvilTop = 0.655f;

// Six pistons per machine stand in a row along x in the cylinder block on
// top of the machine's housing; an item's position is the piston's foot.
constexpr int kPistonsPerMachine = 6;
constexpr float kPistonPitch = 0.25f;
constexpr float kPistonZ = -0.65f;
constexpr float kBlockTop = 1.75f;
constexpr float kPistonRestY = 1.3f;  // foot height when down
constexpr float kPistonStroke = 0.28f;
constexpr float kPistonLength = 0.6f;
// Three on each side of the work lamp in the middle of the block.
inline float pistonX(int j)
{
    const float side = j < 3 ? -1.0f : 1.0f;
    const int fromMiddle = j < 3 ? 2 - j : j - 3;
    return side * (0.2f + static_cast<float>(fromMiddle) * kPistonPitch);
}
// The work lamp's globe (one of the hall's lamps shines from the middle
// machine's).
constexpr glm::vec3 kLampGlobe{0.0f, 1.62f, -0.7f};

// The thick pipe leaves the hammer housing here (machine frame).
constexpr glm::vec3 kThickPipeFitting{0.5f, 1.2f, -0.15f};
// The thin pipe leaves the cylinder block's side here.
constexpr glm::vec3 kThinPipeFitting{-0.86f, 1.55f, -0.65f};

// The hall (world): floor at y = 0, back wall at z = kBackWallZ.
constexpr float kBackWallZ = -7.5f;
constexpr float kHallHalfWidth = 9.0f;
constexpr float kHallFront = 11.0f;
constexpr float kHallHeight = 6.0f;

// Lamps of the hall that hang between machines (world coordinates).
constexpr glm::vec3 kHangingLamps[2] = {{-3.93f, 1.62f, -0.7f}, {3.93f, 1.62f, -0.77f}};

// The hand rises in front of the back wall, palm to the machines; the
// pipes end at its wrist.
constexpr glm::vec3 kHandBase{0.0f, 1.1f, -6.7f};
constexpr float kHandHeight = 3.4f;
constexpr glm::vec3 kStarCentre{0.0f, 3.0f, kBackWallZ + 0.02f};
constexpr float kStarSize = 4.6f;

} // namespace contentgen::maskiner
