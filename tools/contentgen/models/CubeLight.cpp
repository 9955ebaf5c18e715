// "cubelight-1.rmsh", bin 0: the hovering cube light, a lamp in an orange
// wire cage 0.7 across, centred on the origin where the scene puts the
// light: twelve edge bars, a cap plate on top, a socket below, the bulb.

#include "models/Builders.h"

namespace contentgen::models {

using meshes::Mesh;
using meshes::Projection;

meshes::Model cubeLight()
{
    const float half = 0.35f, bar = 0.05f;
    Mesh cage;
    for (int axis = 0; axis < 3; ++axis)
        for (float a : {-half, half})
            for (float b : {-half, half}) {
                glm::vec3 size(bar);
                size[axis] = 2.0f * half + bar;
                Mesh edge = meshes::box(size, 0.012f);
                glm::vec3 at(0.0f);
                at[(axis + 1) % 3] = a;
                at[(axis + 2) % 3] = b;
                cage.append(edge.translate(at));
            }
    Mesh cap = meshes::box({0.5f, 0.06f, 0.5f}, 0.02f);
    cage.append(cap.translate({0.0f, half + 0.03f, 0.0f}));
    Mesh socket = meshes::cylinder(0.09f, 0.16f, 16, true, 0.015f);
    cage.append(socket.translate({0.0f, half - 0.16f, 0.0f}));
    cage.append(meshes::sphere(0.14f, 20, 12));
    cage.project(Projection::Box, 0.5f);
    cage.computeTangents();

    meshes::Model model;
    model.addBin(cage, "cube light", "orange.png");
    return model;
}

} // namespace contentgen::models
