#pragma once

#include "meshes/Model.h"

// The generator of each model file (models/<Name>.cpp each).
namespace contentgen::models {

// Stand-in for a model not modelled yet: `binCount` unit blocks, so that
// the catalogue loads while the scene that owns the model is being built.
meshes::Model blockout(int binCount);

// Maskiner: five machines, the hall, title, flash, star, hand (models/Maskiner.cpp).
meshes::Model maskinerModel();

} // namespace contentgen::models
