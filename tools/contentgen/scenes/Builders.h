#pragma once

#include "scenes/SceneWriter.h"

// The generator of each scene file (scenes/<Scene>.cpp each).
namespace contentgen::scenes {

// "cubes.lws": the Cube world (beats 0-128).
SceneFile cubeWorld();
// "outro.lws": the Outro (beats 560-632).
SceneFile buildOutroScene();
// rubiks.lws: the cube stormer (beats 448-560).
SceneFile cubeStormerScene();
SceneFile electricChairScene();
// "scene2.lws": the Cylinder world.
SceneFile cylinderWorld();

} // namespace contentgen::scenes
