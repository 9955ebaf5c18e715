#pragma once

// Where the outro's courtyard lies, shared by its model and its scene file:
// the ground's height and the centre the trails circle. The cube stormer
// shows the same ground at 1/0.072 of the size, where this height puts the
// floor just below its cube.

#include <glm/glm.hpp>

namespace contentgen::outro {

constexpr float kGround = -14.6f;
const glm::vec3 kCentre{0.0f, kGround, 0.0f};
// The centrepiece's orb, around the point where the trails' particle
// streams gather before they start.
constexpr float kOrbRadius = 1.5f;
const glm::vec3 kOrbCentre{0.0f, -10.0f, 0.0f};

} // namespace contentgen::outro
