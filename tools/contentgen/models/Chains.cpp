// chains-1.rmsh: one forged link of the Cathedral's chains in two turns.
// The demo draws link k from mass k-1 along +x towards mass k, unscaled,
// about 5 units long, in the bins 0 and 1 by turns:
//   0 a link lying in the xy plane
//   1 the same link turned a quarter about x, lying in the xz plane
// Each link's rounded ends reach 0.6 past its masses, so neighbours, turned
// across each other, hook through one another.
#include "models/Builders.h"

#include <cmath>
#include <vector>

namespace contentgen::models {

namespace {

using meshes::Mesh;
using glm::vec3;

constexpr float kPi = 3.14159265f;
constexpr float kLength = 5.0f;   // mass to mass
constexpr float kBend = 1.0f;     // radius of the link's rounded ends
constexpr float kOverhang = 0.6f; // past each mass
constexpr float kWire = 0.3f;

Mesh link()
{
    // The wire's centre line: a stadium in the xy plane, closed.
    const float left = -kOverhang + kBend, right = kLength + kOverhang - kBend;
    std::vector<vec3> path;
    const int steps = 10;
    for (int i = 0; i <= steps; ++i) { // the right end, from bottom to top
        const float a = -kPi * 0.5f + kPi * static_cast<float>(i) / steps;
        path.push_back({right + kBend * std::cos(a), kBend * std::sin(a), 0.0f});
    }
    for (int i = 0; i <= steps; ++i) { // the left end, from top to bottom
        const float a = kPi * 0.5f + kPi * static_cast<float>(i) / steps;
        path.push_back({left + kBend * std::cos(a), kBend * std::sin(a), 0.0f});
    }
    path.push_back(path.front());
    Mesh m = meshes::sweep(meshes::circle(kWire, 10), path, false, vec3(0.0f, 0.0f, 1.0f));
    m.computeNormals(50.0f);
    m.project(meshes::Projection::Box, 1.5f);
    return m.computeTangents();
}

} // namespace

meshes::Model chainsModel()
{
    meshes::Model model;
    model.addBin(link(), "chain link, flat (xy)", "blue_ground.jpg");
    model.addBin(link().rotate(kPi * 0.5f, {1.0f, 0.0f, 0.0f}), "chain link, turned (xz)", "blue_ground.jpg");
    return model;
}

} // namespace contentgen::models
