#pragma once

#include "scenes/SceneWriter.h"

// The generator of each scene file (scenes/<Scene>.cpp each).
namespace contentgen::scenes {

// "cubes.lws": the Cube world (beats 0-128).
SceneFile cubeWorld();
// "maskiner_i_nirvana.lws": Maskiner (beats 192-256).
SceneFile maskinerScene();
// "outro.lws": the Outro (beats 560-632).
SceneFile buildOutroScene();
// "rubiks.lws": the Cube stormer (beats 448-560).
SceneFile cubeStormerScene();
// "echair.lws": the Electric chair (beats 256-336).
SceneFile electricChairScene();
// "katedral.lws": the Cathedral (beats 336-384).
SceneFile katedralScene();
// "scene2.lws": the Cylinder world (beats 128-192).
SceneFile cylinderWorld();
// "flowers.lws": the Flowers garden (beats 384-448).
SceneFile flowersScene();

} // namespace contentgen::scenes
