// rubiks-1.rmsh: a puzzle cube of 27 rounded cubies around a dark core,
// three units across, each face one repeat of "rubiks.jpg" (a face of nine
// stickers), so that every cubie shows its own sticker.

#include "models/Builders.h"

namespace contentgen::models {

meshes::Model rubiksModel()
{
    using namespace meshes;
    Mesh cube;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z) {
                if (x == 0 && y == 0 && z == 0)
                    continue;
                Mesh cubie = box(glm::vec3(0.94f), 0.07f, 3);
                cubie.translate({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
                cube.append(cubie);
            }
    // The dark core that shows in the grooves.
    cube.append(box(glm::vec3(2.9f), 0.0f));
    // Sticker cells lie at thirds of the texture: shift the projection so
    // that the cube's faces, -1.5 to 1.5, cover it once.
    cube.project(Projection::Box, 3.0f, glm::vec2(0.5f));
    cube.computeTangents();

    Model model;
    model.addBin(cube, "puzzle cube", "rubiks.jpg");
    return model;
}

} // namespace contentgen::models
