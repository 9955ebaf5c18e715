// The cost of --capture's read-back and PNG writing at 1280 × 720, with a
// cheap frame (a full-screen picture) so that the capture's own cost shows:
// the plain path (glReadPixels, encoding on the render thread) against the
// pipelined one (pixel pack buffers, encoder threads).

#include "app/FrameCapture.h"
#include "app/PngFrameSink.h"
#include "image/PngWriter.h"
#include "support/GLTestContext.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Every frame and picture in this file is 1280 × 720.
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFrames = 24;

// Soft gradients with a little grain: compresses about as a rendered frame.
std::vector<uint8_t> picture(int shift)
{
    // Three bytes per pixel, rows top to bottom with no padding.
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Linear congruential step, so each run yields the same grain.
            seed = seed * 1664525u + 1013904223u;
            // The top three bits of the seed give grain from 0 to 7.
            int grain = static_cast<int>(seed >> 29);
            uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
            // Red ranges over 128 ± 100 plus grain, 28..235, and so never wraps a byte.
            p[0] = static_cast<uint8_t>(128 + 100 * std::sin((x + shift) * 0.01) + grain);
            p[1] = static_cast<uint8_t>(y * 255 / kHeight);
            // Blue is a checkerboard of 40-pixel squares at 0 or 60, plus grain.
            p[2] = static_cast<uint8_t>(((x / 40 + y / 40) % 2) * 60 + grain);
        }
    return rgb;
}

orvo::test::GLTestContext& context()
{
    // Created on first use and kept for all benchmarks of the run; a context that fails aborts the
    // process.
    static std::unique_ptr<orvo::test::GLTestContext> gl;
    if (!gl) {
        gl = std::make_unique<orvo::test::GLTestContext>(kWidth, kHeight);
        if (!gl->ok())
            std::abort();
    }
    return *gl;
}

// state.range(0): 0 the plain path, 1 the pipelined one.
void BM_Capture1280x720(benchmark::State& state)
{
    orvo::test::GLTestContext& gl = context();
    const bool pipelined = state.range(0) != 0;
    const std::vector<uint8_t> rgb = picture(0);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Rows of 1280 × 3 bytes are tightly packed, so the unpack alignment is 1.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kWidth, kHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glViewport(0, 0, kWidth, kHeight);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("orvo_capture_bench_" + std::to_string(getpid()));

    for (auto _ : state) {
        orvo::PngFrameSink::Options options;
        // With no workers the encoding runs on this thread, which makes it the plain path.
        if (!pipelined)
            options.workers = 0;
        const double fps = 60.0;
        // The end value (24 - 0.5) × 140 / 3600 ≈ 0.914 lies half a step of 140 / 3600 before the
        // 24th step.
        orvo::FrameCapture capture(std::make_unique<orvo::PngFrameSink>(dir.string(), options), fps, 0.0f,
                                   static_cast<float>((kFrames - 0.5) * 140.0 / (60.0 * fps)),
                                   pipelined ? orvo::FrameCapture::kReadbackDepth : 0);
        std::string error;
        if (!capture.prepare(&error))
            state.SkipWithError(error.c_str());
        for (int k = 0; k < kFrames; ++k) {
            // The picture slides, so that no two frames are alike.
            glEnable(GL_TEXTURE_2D);
            glBegin(GL_QUADS);
            // Each frame moves the texture coordinates by 1/64 of its width, i.e. 20 pixels, and
            // the default repeat wrap fills the edge.
            const float s = k / 64.0f;
            glTexCoord2f(s, 0);
            glVertex2f(-1, -1);
            glTexCoord2f(s + 1, 0);
            glVertex2f(1, -1);
            glTexCoord2f(s + 1, 1);
            glVertex2f(1, 1);
            glTexCoord2f(s, 1);
            glVertex2f(-1, 1);
            glEnd();
            glDisable(GL_TEXTURE_2D);
            if (!capture.grab(kWidth, kHeight, nullptr, &error))
                state.SkipWithError(error.c_str());
            gl.swap();
        }
        if (!capture.finish(nullptr, &error))
            state.SkipWithError(error.c_str());
    }
    // kIsRate divides the frames drawn over all iterations by the elapsed time, giving frames per
    // second.
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(kFrames) * state.iterations(), benchmark::Counter::kIsRate);
    glDeleteTextures(1, &tex);
    std::filesystem::remove_all(dir);
}
// Real time is measured because the pipelined path does its encoding on other threads.
BENCHMARK(BM_Capture1280x720)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// One 1280 × 720 frame encoded as the capture does (compression 3).
void BM_EncodePng1280x720(benchmark::State& state)
{
    const std::vector<uint8_t> rgb = picture(0);
    std::vector<uint8_t> png;
    for (auto _ : state)
        benchmark::DoNotOptimize(corvane::encodePng(&png, kWidth, kHeight, 3, rgb.data(), true, 3));
    // The size of the last encoding, as a check on how well the picture compresses.
    state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_EncodePng1280x720)->Unit(benchmark::kMillisecond);

} // namespace
