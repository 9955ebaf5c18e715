#pragma once

#include "scenes/SceneWriter.h"

// The generator of each scene file (scenes/<Scene>.cpp each).
namespace contentgen::scenes {

// Maskiner, beats 192-256 (scenes/Maskiner.cpp).
SceneFile maskinerScene();

} // namespace contentgen::scenes
