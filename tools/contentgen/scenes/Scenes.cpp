/*
 * Pairs each scene file name with the function that builds it. run() builds, renders and writes
 * the scenes in catalogue order, printing each file's item count with nulls excluded.
 */
#include "scenes/Scenes.h"

#include "scenes/Builders.h"

#include <cstdio>

namespace contentgen::scenes {

const std::vector<SceneEntry>& catalogue()
{
    // One line per scene file, in timeline order.
    static const std::vector<SceneEntry> list = {
        {"cubes.lws", cubeWorld},
        {"scene2.lws", cylinderWorld},
        {"maskiner_i_nirvana.lws", maskinerScene},
        {"echair.lws", electricChairScene},
        {"katedral.lws", katedralScene},
        {"flowers.lws", flowersScene},
        {"rubiks.lws", cubeStormerScene},
        {"outro.lws", buildOutroScene},
    };
    return list;
}

int run(const Context& ctx)
{
    for (const SceneEntry& entry : catalogue()) {
        SceneFile scene = entry.build();
        std::string text = scene.text();
        // The first failed write ends the run with 1; files already written stay, and later scenes
        // are never built.
        if (!ctx.writeFile(std::string("scenes/") + entry.file, text.data(), text.size()))
            return 1;
        std::printf("  %s: %d items\n", entry.file, scene.itemCount());
    }
    return 0;
}

} // namespace contentgen::scenes
