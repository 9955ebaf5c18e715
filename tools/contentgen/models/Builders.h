#pragma once

#include "meshes/Model.h"

// The generator of each model file (models/<Name>.cpp each).
namespace contentgen::models {

// Stand-in for a model not modelled yet: `binCount` unit blocks, so that
// the catalogue loads while the scene that owns the model is being built.
meshes::Model blockout(int binCount);

// rubiks-1.rmsh: a puzzle cube (one bin).
meshes::Model rubiksModel();
// cubestormer-1.rmsh: the cube-solving machine (nine bins).
meshes::Model cubeStormerModel();

} // namespace contentgen::models
