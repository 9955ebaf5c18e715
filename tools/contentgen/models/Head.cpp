// head-1.rmsh: a bald head, modelled at the origin facing +z, about 0.55
// units from the centre to the crown or the chin: a sphere shaped into
// skull, brow, eye sockets, nose, cheekbones, mouth, jaw and ears. The demo
// carries it along the scene's path and, on its jolts, breaks it into its
// facets, so it is evenly tessellated and closed.
#include "models/Builders.h"

#include <cmath>

namespace contentgen::models {

namespace {

using glm::vec3;

// Scale of the whole head: about 0.55 units from its centre to the crown.
constexpr float kSize = 1.1f;

float bump(const vec3& d, const vec3& at, float width)
{
    const vec3 e = d - glm::normalize(at);
    return std::exp(-glm::dot(e, e) / (width * width));
}

// The head's surface along the unit direction d from its centre.
vec3 headPoint(const vec3& d)
{
    vec3 p = d * vec3(0.4f, 0.5f, 0.46f) * kSize;
    // Jaw and chin: narrower and further forward below the cheeks.
    if (d.y < -0.2f) {
        const float k = (-d.y - 0.2f) / 0.8f;
        p.x *= 1.0f - 0.38f * k;
        p.z = d.z > 0.0f ? p.z * (1.0f - 0.1f * k) : p.z * (1.0f - 0.55f * k);
    }
    float out = 0.0f;
    out += 0.16f * bump(d, {0.0f, -0.12f, 1.0f}, 0.17f);            // nose
    out += 0.03f * bump(d, {0.0f, -0.02f, 1.0f}, 0.12f);            // bridge
    out -= 0.09f * bump(d, {0.34f, 0.14f, 0.93f}, 0.17f);           // eye sockets
    out -= 0.09f * bump(d, {-0.34f, 0.14f, 0.93f}, 0.17f);
    out += 0.03f * bump(d, {0.0f, 0.3f, 0.95f}, 0.3f);              // brow
    out += 0.035f * bump(d, {0.55f, -0.05f, 0.83f}, 0.2f);          // cheekbones
    out += 0.035f * bump(d, {-0.55f, -0.05f, 0.83f}, 0.2f);
    out -= 0.025f * bump(d, {0.0f, -0.42f, 0.9f}, 0.1f);            // mouth
    out += 0.02f * bump(d, {0.0f, -0.36f, 0.93f}, 0.08f);           // upper lip
    out += 0.05f * bump(d, {1.0f, 0.0f, -0.1f}, 0.16f);             // ears
    out += 0.05f * bump(d, {-1.0f, 0.0f, -0.1f}, 0.16f);
    out += 0.03f * bump(d, {0.0f, 0.2f, -1.0f}, 0.5f);              // the back of the skull
    return p + d * (out * kSize);
}

} // namespace

meshes::Model headModel()
{
    // Facets large enough to read as pieces when the program pushes them
    // apart.
    meshes::Mesh head = meshes::sphere(1.0f, 36, 22);
    for (meshes::Vertex& v : head.vertices)
        v.position = headPoint(glm::normalize(v.position));
    head.computeNormals(80.0f);
    // The floor's tiles come out larger than the face, so that the grout
    // lines do not cage it.
    head.project(meshes::Projection::Box, 3.2f, glm::vec2(0.125f));
    head.computeTangents();
    meshes::Model model;
    model.addBin(head, "the head", "floor.jpg");
    return model;
}

} // namespace contentgen::models
