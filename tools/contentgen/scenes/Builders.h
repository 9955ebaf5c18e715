#pragma once

#include "scenes/SceneWriter.h"

// The generator of each scene file (scenes/<Scene>.cpp each).
namespace contentgen::scenes {

// rubiks.lws: the cube stormer (beats 448-560).
SceneFile cubeStormerScene();

} // namespace contentgen::scenes
