// orvo --benchmark: the figures it sums up, their table and JSON, a short run
// of the real binary, and the picture scripts/plot-benchmark draws of it.

#include "benchmark/BenchmarkReport.h"
#include "support/PngRead.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orvo;
using orvo::test::CommandResult;
using orvo::test::runCommand;

const std::string kOrvo = std::string(ORVO_BIN_DIR) + "/orvo";
const std::string kPlot = std::string(ORVO_SOURCE_DIR) + "/scripts/plot-benchmark";

std::string quote(const std::string& s) { return "'" + s + "'"; }

// Runs jq -e with the filter on the file: true when the filter's result is true.
bool jqHolds(const std::string& file, const std::string& filter)
{
    return runCommand("jq -e " + quote(filter) + " " + quote(file) + " >/dev/null").exitCode == 0;
}

fs::path scratch(const std::string& name)
{
    fs::path dir = fs::temp_directory_path() / ("orvo_benchmark_" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir / name;
}

TEST(BenchmarkReport, MedianAndPercentile)
{
    struct Case {
        std::vector<double> values;
        double median, p95;
    };
    std::vector<double> twenty, twentyOne;
    for (int i = 20; i >= 1; --i)
        twenty.push_back(i);
    for (int i = 1; i <= 21; ++i)
        twentyOne.push_back(i);
    const std::vector<Case> cases = {
        {{}, 0.0, 0.0},
        {{5.0}, 5.0, 5.0},
        {{3.0, 1.0, 2.0}, 2.0, 3.0},
        {{4.0, 1.0, 3.0, 2.0}, 2.5, 4.0},
        {twenty, 10.5, 19.0},    // the 19th of 20 has 95 % at or below it
        {twentyOne, 11.0, 20.0}, // 19.95 rounds up to the 20th
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(median(c.values), c.median) << c.values.size() << " values";
        EXPECT_DOUBLE_EQ(percentile(c.values, 95.0), c.p95) << c.values.size() << " values";
    }
    EXPECT_DOUBLE_EQ(percentile({7.0, 9.0, 8.0}, 100.0), 9.0);
}

BenchmarkFrame frame(float beat, int scene, double ms, double geometryMs = 0.0)
{
    BenchmarkFrame f;
    f.beat = beat;
    f.scene = scene;
    f.frameMs = ms;
    f.cpuMs = ms / 2.0;
    f.updateMs = 0.5;
    f.allocations = 2;
    f.stepMs[4] = geometryMs;
    return f;
}

BenchmarkReport smallReport()
{
    BenchmarkReport r;
    r.width = 160;
    r.height = 90;
    r.fps = 2.0;
    r.fromBeat = 0.0f;
    r.toBeat = 40.0f;
    r.gpuTimed = true;
    r.allocationsCounted = true;
    r.clearSwapMs = 2.0;
    r.gBufferPassMs = 4.0;
    r.scenes = {{"First", 0.0f, 10.0f}, {"Skipped", 10.0f, 20.0f}, {"Third", 20.0f, 40.0f}};
    r.frames = {frame(1.0f, 0, 10.0, 4.0), frame(2.0f, 0, 30.0, 6.0), frame(3.0f, 0, 20.0, 8.0),
                frame(21.0f, 2, 8.0), frame(45.0f, -1, 99.0)};
    return r;
}

// Scenes without frames drop out, frames outside every scene count for no
// scene, and each median is set against both reference frames.
TEST(BenchmarkReport, SummariesPerScene)
{
    const std::vector<BenchmarkSceneSummary> s = smallReport().summarise();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].scene.name, "First");
    EXPECT_EQ(s[0].frames, 3);
    EXPECT_DOUBLE_EQ(s[0].medianMs, 20.0);
    EXPECT_DOUBLE_EQ(s[0].p95Ms, 30.0);
    EXPECT_DOUBLE_EQ(s[0].worstMs, 30.0);
    EXPECT_DOUBLE_EQ(s[0].meanMs, 20.0);
    EXPECT_DOUBLE_EQ(s[0].medianCpuMs, 10.0);
    EXPECT_EQ(s[0].cpuTimesGBufferPass, 0.0) << "no processor time of the reference, no multiple";
    BenchmarkReport withCpu = smallReport();
    withCpu.gBufferPassCpuMs = 2.5;
    EXPECT_DOUBLE_EQ(withCpu.summarise()[0].cpuTimesGBufferPass, 4.0);
    EXPECT_DOUBLE_EQ(s[0].timesClearSwap, 10.0);
    EXPECT_DOUBLE_EQ(s[0].timesGBufferPass, 5.0);
    EXPECT_DOUBLE_EQ(s[0].stepMs[4], 6.0);
    EXPECT_DOUBLE_EQ(s[0].allocations, 2.0);
    EXPECT_EQ(s[1].scene.name, "Third");
    EXPECT_EQ(s[1].frames, 1);

    BenchmarkReport noReferences = smallReport();
    noReferences.clearSwapMs = 0.0;
    EXPECT_EQ(noReferences.summarise()[0].timesClearSwap, 0.0) << "no division by a missing reference";
}

TEST(BenchmarkReport, TableNamesTheScenesAndEveryStep)
{
    BenchmarkReport r = smallReport();
    std::string t = r.table();
    EXPECT_NE(t.find("First"), std::string::npos);
    EXPECT_NE(t.find("Third"), std::string::npos);
    EXPECT_EQ(t.find("Skipped"), std::string::npos);
    EXPECT_NE(t.find("10.0x"), std::string::npos) << t;
    for (int k = 1; k <= kFrameStepCount; ++k)
        EXPECT_NE(t.find(kFrameStepNames[k]), std::string::npos) << kFrameStepNames[k];

    EXPECT_EQ(t.find("batches"), std::string::npos) << "no batch line without batches";
    r.referenceFrames = 24;
    r.gBufferPassBatchMs = {4.5, 3.25, 4.0};
    t = r.table();
    EXPECT_NE(t.find("medians of 24 frames each in 3 batches; G-buffer pass per batch 3.25 to 4.50 ms"),
              std::string::npos) << t;

    r.gpuTimed = false;
    r.allocationsCounted = false;
    t = r.table();
    EXPECT_NE(t.find("not measured"), std::string::npos) << t;
    EXPECT_EQ(t.find("geometry"), std::string::npos) << "no step rows without timer queries";
}

// Whatever the driver calls itself, the JSON stays valid and says it back;
// a figure that is not a number becomes null.
TEST(BenchmarkReport, JsonIsValidAndCarriesEveryFrame)
{
    BenchmarkReport r = smallReport();
    r.renderer = "llvm\"pipe\" \\ 4.5\n\tx\x01";
    r.frames[1].frameMs = std::nan("");
    const fs::path file = scratch("report.json");
    std::ofstream(file) << r.json();

    EXPECT_TRUE(jqHolds(file, ".renderer == \"llvm\\\"pipe\\\" \\\\ 4.5\\n\\tx\\u0001\""))
        << runCommand("jq .renderer " + quote(file)).output;
    EXPECT_TRUE(jqHolds(file, ".frames | length == 5"));
    EXPECT_TRUE(jqHolds(file, ".frames[1].frame_ms == null"));
    EXPECT_TRUE(jqHolds(file, "[.frames[].scene] == [\"First\", \"First\", \"First\", \"Third\", null]"));
    EXPECT_TRUE(jqHolds(file, "all(.frames[]; .step_ms | length == 16) and (.steps | length == 16)"));
    EXPECT_TRUE(jqHolds(file, ".scenes[0] | .name == \"First\" and .start == 0 and .end == 10 and .frames == 3"));
    EXPECT_TRUE(jqHolds(file, ".references == {\"clear_swap_ms\": 2, \"gbuffer_pass_ms\": 4}"));

    r.gpuTimed = false;
    r.allocationsCounted = false;
    std::ofstream(file, std::ios::trunc) << r.json();
    EXPECT_TRUE(jqHolds(file, "all(.frames[]; (.step_ms | all(. == null)) and .allocations == null)"));
    fs::remove_all(file.parent_path());
}

// A short run of the binary over the end of the first scene and the start
// of the second: the table names both and no other, the JSON holds every
// frame of the range, and the plot script draws it at the size asked.
TEST(BenchmarkRun, ShortRunPrintsTheScenesAndWritesJsonAndAPlot)
{
    const fs::path json = scratch("run.json"), png = scratch("run.png");
    // Beats 124 + k × 7/6 below 132: k = 0 to 6, four in CubeWorld (to 128).
    CommandResult run = runCommand("cd " + std::string(ORVO_BIN_DIR) + " && timeout 300 ./orvo --benchmark --size 160x90 " +
                                   "--from 124 --to 132 --fps 2 --benchmark-out " + quote(json.string()) + " 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("CubeWorld"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("CylinderWorld"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Maskiner"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("160x90"), std::string::npos) << run.output;

    ASSERT_TRUE(fs::exists(json));
    EXPECT_TRUE(jqHolds(json, ".frames | length == 7")) << runCommand("jq '.frames | length' " + quote(json)).output;
    EXPECT_TRUE(jqHolds(json, "[.frames[].scene] == [\"CubeWorld\", \"CubeWorld\", \"CubeWorld\", \"CubeWorld\", "
                              "\"CylinderWorld\", \"CylinderWorld\", \"CylinderWorld\"]"));
    EXPECT_TRUE(jqHolds(json, "[.scenes[].frames] == [4, 3] and ([.scenes[].name] == [\"CubeWorld\", \"CylinderWorld\"])"));
    EXPECT_TRUE(jqHolds(json, "(.frames[0].beat == 124) and (.frames[6].beat == 131)"));
    EXPECT_TRUE(jqHolds(json, ".size == {\"width\": 160, \"height\": 90} and .fps == 2"));
    EXPECT_TRUE(jqHolds(json, "all(.frames[]; .frame_ms > 0 and .cpu_ms > 0 and (.step_ms | length == 16))"));
    EXPECT_TRUE(jqHolds(json, "all(.scenes[]; .median_cpu_ms > 0 and .cpu_times_gbuffer_pass > 0)"));
    EXPECT_TRUE(jqHolds(json, ".references.clear_swap_ms > 0 and .references.gbuffer_pass_ms > 0"));
    // The reference frames come in batches before the first frame, where
    // the scene changes and after the last frame, eight of each kind a batch.
    EXPECT_TRUE(jqHolds(json, "(.gbuffer_pass_batches_ms | length == 3) and .reference_frames == 24"))
        << runCommand("jq -c '[.reference_frames, .gbuffer_pass_batches_ms]' " + quote(json.string())).output;
    EXPECT_TRUE(jqHolds(json, "(.renderer | length > 0) and (.machine | length > 0)"));
    // Timer queries time every step. Mesa's llvmpipe, the driver CI runs
    // on, offers them, so there they must have been used; elsewhere a
    // driver may lack them, which the end of the test reports as a skip.
    const std::string renderer = runCommand("jq -j .renderer " + quote(json.string())).output;
    const bool llvmpipe = renderer.find("llvmpipe") != std::string::npos;
    const bool timed = jqHolds(json, ".gpu_timed == true");
    if (llvmpipe) {
        EXPECT_TRUE(timed) << "llvmpipe offers timer queries, yet the run timed no step";
    }
    // The geometry step draws something in every scene frame.
    if (timed) {
        EXPECT_TRUE(jqHolds(json, "all(.frames[]; .step_ms[3] > 0)"));
    }

    CommandResult plot = runCommand(quote(kPlot) + " " + quote(json.string()) + " " + quote(png.string()) + " 800x600 2>&1");
    ASSERT_EQ(plot.exitCode, 0) << plot.output;
    orvo::test::Image image;
    ASSERT_TRUE(orvo::test::readPng(png.string(), image));
    EXPECT_EQ(image.width, 800);
    EXPECT_EQ(image.height, 600);
    // The frame-time line (blue) in the upper half, the bars in the lower.
    int line = 0, bars = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.pixel(x, y);
            if (y < image.height / 2 && p[2] > p[0] + 60 && p[2] > p[1] + 30)
                ++line;
            if (y > image.height / 2 && p[0] == 0xff && p[1] == 0xbe && p[2] == 0x7d) // the geometry step
                ++bars;
        }
    EXPECT_GT(line, 30);
    if (timed) {
        EXPECT_GT(bars, 200);
    }
    fs::remove_all(json.parent_path());
    if (!timed && !llvmpipe)
        GTEST_SKIP() << "the driver " << renderer << " offers no timer queries: the step times were not checked";
}

// Failures are one line and a non-zero exit, before anything is rendered.
TEST(BenchmarkRun, ErrorsAreOneLine)
{
    struct Case {
        std::string command;
        std::string message;
    };
    const std::string inBin = "cd " + std::string(ORVO_BIN_DIR) + " && timeout 120 ";
    const fs::path notJson = scratch("not-benchmark.json");
    std::ofstream(notJson) << "{\"frames\": 3}\n";
    const std::vector<Case> cases = {
        {inBin + "./orvo --benchmark --benchmark-out /nonexistent/dir/b.json", "cannot write /nonexistent/dir/b.json"},
        {inBin + "./orvo --benchmark --benchmark-out " + quote(fs::temp_directory_path().string()), "is a directory"},
        {inBin + "./orvo --benchmark --size 160x90 --from 700", "past the end"},
        {inBin + "./orvo --benchmark --capture /tmp/x", "cannot be combined"},
        {quote(kPlot) + " " + quote(notJson.string()) + " /tmp/never.png", "not the JSON of orvo --benchmark-out"},
        {quote(kPlot) + " /nonexistent.json /tmp/never.png", "does not exist"},
        {quote(kPlot) + " " + quote(notJson.string()) + " /tmp/never.png 10x10", "at least 320x240"},
    };
    for (const Case& c : cases) {
        CommandResult r = runCommand(c.command + " 2>&1");
        EXPECT_NE(r.exitCode, 0) << c.command;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.command << "\n" << r.output;
        if (c.message != "cannot be combined") { // the usage text follows a bad option
            EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line: " << r.output;
        }
    }
    EXPECT_FALSE(fs::exists("/tmp/never.png"));
    fs::remove_all(notJson.parent_path());
}

} // namespace
