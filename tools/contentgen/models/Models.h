#pragma once

#include "common/Context.h"
#include "meshes/Model.h"

#include <string>
#include <vector>

// The model catalogue's meshes, one generator per file.
namespace contentgen::models {

struct ModelEntry {
    const char* file;              // "metal_cube-1.rmsh"
    meshes::Model (*build)();      // deterministic: same model every run
};

// Every model, in the catalogue's order.
const std::vector<ModelEntry>& catalogue();

// Writes models/<file> for every model and prints the time taken.
int run(const Context& ctx);

} // namespace contentgen::models
