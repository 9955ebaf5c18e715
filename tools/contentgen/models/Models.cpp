/*
 * Builds every model of the demo and writes each one as an .rmsh file. catalogue holds a fixed,
 * ordered list of file names, each paired with a builder function. run walks that list in order:
 * it builds each model, serializes it with toRmsh, writes it under models/ and prints its bin
 * count and build time.
 */
#include "models/Models.h"

#include "models/Builders.h"

#include <cstdio>

namespace contentgen::models {

const std::vector<ModelEntry>& catalogue()
{
    // One line per model, in the order the demo loads them.
    static const std::vector<ModelEntry> list = {
        {"metal_cube-1.rmsh", metalCube},
        {"cylinders-1.rmsh", cylinders},
        {"cubelight-1.rmsh", cubeLight},
        {"maskiner-1.rmsh", maskinerModel},
        {"echair-1.rmsh", electricChairModel},
        {"egreets-1.rmsh", electricChairGreetingsModel},
        {"flowers-1.rmsh", flowersModel},
        {"katedral-1.rmsh", katedralModel},
        {"rubiks-1.rmsh", rubiksModel},
        {"outro-1.rmsh", buildOutroModel},
        {"chains-1.rmsh", chainsModel},
        {"head-1.rmsh", headModel},
        {"cubestormer-1.rmsh", cubeStormerModel},
    };
    return list;
}

int run(const Context& ctx)
{
    for (const ModelEntry& entry : catalogue()) {
        Stopwatch watch;
        meshes::Model model = entry.build();
        std::vector<uint8_t> bytes = model.toRmsh();
        // The first failed write ends the run with exit code 1, so the models after it in the list
        // stay unwritten.
        if (!ctx.writeFile(std::string("models/") + entry.file, bytes))
            return 1;
        std::printf("  %s: %d bins in %.2f s\n", entry.file, model.binCount(), watch.seconds());
    }
    return 0;
}

} // namespace contentgen::models
