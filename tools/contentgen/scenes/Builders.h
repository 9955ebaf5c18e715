#pragma once

#include "scenes/SceneWriter.h"

// The generator of each scene file (scenes/<Scene>.cpp each).
namespace contentgen::scenes {

// "scene2.lws": the Cylinder world.
SceneFile cylinderWorld();

} // namespace contentgen::scenes
