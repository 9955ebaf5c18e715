#pragma once

#include "scenes/SceneWriter.h"

// The generator of each scene file (scenes/<Scene>.cpp each).
namespace contentgen::scenes {

SceneFile electricChairScene();

} // namespace contentgen::scenes
