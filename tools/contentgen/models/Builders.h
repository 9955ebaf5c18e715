#pragma once

#include "meshes/Model.h"

// The generator of each model file (models/<Name>.cpp each).
namespace contentgen::models {

// Stand-in for a model not modelled yet: `binCount` unit blocks, so that
// the catalogue loads while the scene that owns the model is being built.
meshes::Model blockout(int binCount);

meshes::Model electricChairModel();          // echair-1.rmsh
meshes::Model electricChairGreetingsModel(); // egreets-1.rmsh
meshes::Model headModel();                   // head-1.rmsh

} // namespace contentgen::models
