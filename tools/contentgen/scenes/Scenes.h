#pragma once

#include "common/Context.h"
#include "scenes/SceneWriter.h"

#include <vector>

// The demo's LightWave scene files, one generator per scene.
namespace contentgen::scenes {

struct SceneEntry {
    const char* file;       // "cubes.lws"
    SceneFile (*build)();   // deterministic: same file every run
};

// Every scene file, in timeline order.
const std::vector<SceneEntry>& catalogue();

// Writes scenes/<file> for every scene file.
int run(const Context& ctx);

} // namespace contentgen::scenes
