// Decoding costs of the content loaders, without GL: PNG and JPEG pictures of
// the size the material textures have, an rmsh file of a large scene mesh
// with its bin checks, and a mipmapped DDS cube map.

#include "formats/DDSLoader.h"
#include "loaders/JPEGLoader.h"
#include "loaders/MeshLoader.h"
#include "loaders/PNGLoader.h"
#include "support/ContentFixtures.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>

namespace {

using namespace corvane;
using namespace orvo::test;

// A smooth picture with some detail, as material textures have.
std::vector<uint8_t> picture(int size, int channels)
{
    // Every sample stays within 28 to 243 (128 ± 100, plus at most 15 from the x*y term), so the
    // cast to uint8_t never wraps; 1024 * 1024 * 4 = 4194304 still fits the int product.
    std::vector<uint8_t> out(static_cast<size_t>(size * size * channels));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            for (int c = 0; c < channels; ++c)
                out[static_cast<size_t>((y * size + x) * channels + c)] = static_cast<uint8_t>(
                    128 + 60 * std::sin(x * 0.05 + c) + 40 * std::cos(y * 0.07) + ((x * y) & 15));
    return out;
}

// Only the decode runs in the timed loop; the file is encoded once, before it.
void BM_DecodePNG(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const std::vector<uint8_t> file =
        encodePng(pngImage(size, size, PNG_COLOR_TYPE_RGB_ALPHA, 8, picture(size, 4)));
    for (auto _ : state) {
        // A new image each iteration, so no decode starts from the state a previous one left.
        DecodedImage image;
        // DoNotOptimize on the result keeps the call from being dropped as unused.
        benchmark::DoNotOptimize(decodePNG(file.data(), file.size(), image, nullptr));
    }
    // Throughput counts decoded pixel bytes (four per pixel), not the compressed file's size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size * size * 4);
}
BENCHMARK(BM_DecodePNG)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_DecodeJPEG(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const std::vector<uint8_t> file = encodeJpeg(size, size, 3, picture(size, 3), 90);
    for (auto _ : state) {
        DecodedImage image;
        benchmark::DoNotOptimize(decodeJPEG(file.data(), file.size(), image, nullptr));
    }
    // Three bytes per pixel here, matching the three channels encoded.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size * size * 3);
}
BENCHMARK(BM_DecodeJPEG)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

// A mesh of vertexCount vertices with all five parts and a triangle list
// over them in 16 bins.
std::vector<uint8_t> largeMesh(uint32_t vertexCount)
{
    RmshFixture f;
    f.flags = 0x1F;
    f.vertexCount = vertexCount;
    f.vertices.assign(static_cast<size_t>(vertexCount) * 52, 0x3F);
    f.indexSize = 4;
    // For 100000 vertices: 200000 triangles, 600000 indices, and below 600000 / 16 = 37500 per
    // bin, so the bins divide the list evenly.
    const uint32_t triangles = vertexCount * 2;
    f.indexCount = triangles * 3;
    for (uint32_t i = 0; i < f.indexCount; ++i) {
        // For large i the product wraps at 2^32, which is defined for unsigned; the modulo still
        // keeps v below vertexCount.
        const uint32_t v = (i * 7919u) % vertexCount;
        for (int b = 0; b < 4; ++b)
            f.indices.push_back(static_cast<uint8_t>(v >> (8 * b)));
    }
    const uint32_t perBin = f.indexCount / 16;
    for (uint32_t b = 0; b < 16; ++b)
        f.bins.push_back({b * perBin, 0, perBin, 0, vertexCount - 1, 4});
    f.binCount = 16;
    return makeRmsh(f);
}

void BM_ParseRMSH(benchmark::State& state)
{
    const std::vector<uint8_t> file = largeMesh(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        RmshData data;
        benchmark::DoNotOptimize(parseRMSH(file.data(), file.size(), data, nullptr));
    }
    // Unlike the image decoders, throughput here is the file's own size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ParseRMSH)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ParseDDSCube(benchmark::State& state)
{
    DdsFixture f;
    f.width = f.height = 256;
    f.mipCount = 9;
    f.caps2 = 0x200 | 0xFC00;
    // Six faces, each a full chain of nine levels, 256 down to 1.
    f.data.assign(6 * dxtChainBytes(256, 256, 9, 16), 0x5A);
    const std::vector<uint8_t> file = makeDds(f);
    for (auto _ : state) {
        orvo::DDSImage image;
        benchmark::DoNotOptimize(orvo::parseDDS(file.data(), file.size(), image, nullptr));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ParseDDSCube)->Unit(benchmark::kMicrosecond);

} // namespace
