#pragma once

#include "meshes/Model.h"

// The generator of each model file (models/<Name>.cpp each).
namespace contentgen::models {

// Stand-in for a model not modelled yet: `binCount` unit blocks, so that
// the catalogue loads while the scene that owns the model is being built.
meshes::Model blockout(int binCount);

// "metal_cube-1.rmsh": the Cube world's cubes, ground, plates, crosses,
// flower and mountains (bin 0 is also the Cube stormer's cube).
meshes::Model metalCube();
// "outro-1.rmsh": the Outro's courtyard, spline shapes and centrepiece
// (bins 0, 1 are also the Cube stormer's room).
meshes::Model buildOutroModel();
// rubiks-1.rmsh: a puzzle cube (one bin).
meshes::Model rubiksModel();
// cubestormer-1.rmsh: the cube-solving machine (nine bins).
meshes::Model cubeStormerModel();
meshes::Model electricChairModel();          // echair-1.rmsh
meshes::Model electricChairGreetingsModel(); // egreets-1.rmsh
meshes::Model headModel();                   // head-1.rmsh
// "cylinders-1.rmsh" and "cubelight-1.rmsh": the Cylinder world.
meshes::Model cylinders();
meshes::Model cubeLight();
// "maskiner-1.rmsh": five machines, the hall, title, flash, star, hand.
meshes::Model maskinerModel();
// "katedral-1.rmsh" and "chains-1.rmsh": the Cathedral and its chain links.
meshes::Model katedralModel();
meshes::Model chainsModel();
meshes::Model flowersModel(); // "flowers-1.rmsh": the Flowers garden

} // namespace contentgen::models
