// What the model generator spends its time on: extruded, bevelled text
// written as a model (outline, tessellation, walls, tangents, cache and
// fetch order, rmsh bytes), crease normals on a large terrain, and a
// machine-like part built from many instanced bevelled pieces.

#include "meshes/Model.h"

#include <glm/gtc/matrix_transform.hpp>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace contentgen::meshes;

void BM_BevelledTextModel(benchmark::State& state)
{
    size_t triangles = 0;
    for (auto _ : state) {
        Model model;
        Mesh title = extrude(textOutline("BRISKLAB ORVO", 1.0f, "DejaVuSans-Bold.ttf", 8), 0.25f, 0.03f);
        title.translate({-0.5f * textWidth("BRISKLAB ORVO", 1.0f), 0.0f, 0.0f});
        triangles = title.indices.size() / 3;
        model.addBin(title, "title");
        benchmark::DoNotOptimize(model.toRmsh());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_BevelledTextModel)->Unit(benchmark::kMillisecond);

void BM_TerrainNormals(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Mesh ground = grid(64, 64, n, n, [](float x, float z) { return 0.5f * std::sin(0.3f * x) * std::cos(0.2f * z); });
        ground.computeNormals(40.0f);
        benchmark::DoNotOptimize(ground);
    }
    state.counters["vertices"] = static_cast<double>((n + 1) * (n + 1));
}
BENCHMARK(BM_TerrainNormals)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_InstancedMachineModel(benchmark::State& state)
{
    for (auto _ : state) {
        Mesh part = box({0.4f, 0.2f, 0.6f}, 0.03f, 4).append(cylinder(0.08f, 0.5f, 24, true, 0.01f).translate({0, 0.1f, 0}));
        std::vector<glm::mat4> placements;
        for (int i = 0; i < 200; ++i)
            placements.push_back(glm::rotate(glm::translate(glm::mat4(1.0f), {0.5f * (i % 20), 0.0f, 0.7f * (i / 20)}),
                                             0.1f * static_cast<float>(i), glm::vec3(0, 1, 0)));
        Model model;
        model.addBin(instance(part, placements), "machines");
        benchmark::DoNotOptimize(model.toRmsh());
    }
}
BENCHMARK(BM_InstancedMachineModel)->Unit(benchmark::kMillisecond);

} // namespace
