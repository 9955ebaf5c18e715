// What the texture generator spends its time on: a noise-heavy material,
// a cell-heavy one, a cube map drawn from directions, and the encoders.

#include "image/Writers.h"
#include "textures/Generators.h"
#include "textures/Textures.h"

#include <benchmark/benchmark.h>

namespace {

using namespace contentgen;

// Each iteration builds the whole material anew; DoNotOptimize keeps the result from being
// discarded.
void BM_MaterialSand(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(textures::sand());
}
// Millisecond units, since one material takes far longer than a microsecond-scale benchmark.
BENCHMARK(BM_MaterialSand)->Unit(benchmark::kMillisecond);

void BM_MaterialCobbles(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(textures::cobbles());
}
BENCHMARK(BM_MaterialCobbles)->Unit(benchmark::kMillisecond);

// Draws the six faces of a cube map from directions at 256 per side.
void BM_NightPathFaces256(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(textures::nightPathFaces(256));
}
BENCHMARK(BM_NightPathFaces256)->Unit(benchmark::kMillisecond);

// The title picture at 1024 x 768.
void BM_LoadingPicture(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(textures::titlePicture(1024, 768));
}
BENCHMARK(BM_LoadingPicture)->Unit(benchmark::kMillisecond);

void BM_EncodeDdsCube256(benchmark::State& state)
{
    // The faces are drawn once before the loop, so only the DXT1 encoding of all six is timed.
    std::vector<img::Image> faces = textures::nightPathFaces(256);
    for (auto _ : state)
        benchmark::DoNotOptimize(img::encodeDds(faces, img::Dxt::Dxt1));
}
BENCHMARK(BM_EncodeDdsCube256)->Unit(benchmark::kMillisecond);

void BM_EncodeJpeg512(benchmark::State& state)
{
    // The sand material's diffuse image, built once outside the loop, is the input for every JPEG
    // encode.
    img::Image im = textures::sand().diffuse;
    for (auto _ : state)
        benchmark::DoNotOptimize(img::encodeJpeg(im, false, 90));
}
BENCHMARK(BM_EncodeJpeg512)->Unit(benchmark::kMillisecond);

void BM_EncodePngRgba512(benchmark::State& state)
{
    // The greetings image is built once; the loop times only its encoding as RGBA PNG.
    img::Image im = textures::greetings();
    for (auto _ : state)
        benchmark::DoNotOptimize(img::encodePng(im, img::PngLayout::Rgba));
}
BENCHMARK(BM_EncodePngRgba512)->Unit(benchmark::kMillisecond);

} // namespace
