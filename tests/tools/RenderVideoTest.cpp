// scripts/render-video: a stretch of the demo rendered by three processes
// and joined must be the video one orvo --record makes of it, and a stretch
// that fails must fail the whole run without leaving a video behind.

#include "support/ContentFixtures.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvo::test::runCommand;
using orvo::test::TempDir;

const std::string kScript = std::string(ORVO_SOURCE_DIR) + "/scripts/render-video";
const std::string kOrvo = std::string(ORVO_BIN_DIR) + "/orvo";

std::string quoted(const fs::path& p)
{
    return "'" + p.string() + "'";
}

// A stream's frame (or audio packet) count and duration, as ffprobe reads them.
struct StreamFacts {
    long frames = -1;
    double duration = -1.0;
};

StreamFacts probe(const fs::path& file, const std::string& stream)
{
    auto r = runCommand("ffprobe -v error -count_frames -select_streams " + stream +
                        " -show_entries stream=nb_read_frames,duration -of csv=p=0 " + quoted(file));
    StreamFacts facts;
    std::istringstream in(r.output);
    char comma = 0;
    in >> facts.duration >> comma >> facts.frames;
    return facts;
}

// The soundtrack decoded to 16-bit stereo samples.
std::vector<int16_t> decodedAudio(const fs::path& file, const fs::path& scratch)
{
    fs::path raw = scratch / (file.stem().string() + ".raw");
    runCommand("ffmpeg -v error -nostdin -y -i " + quoted(file) + " -map 0:a:0 -f s16le -ac 2 " + quoted(raw));
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

// Per frame of two videos of the same size, ffmpeg's PSNR over all
// channels ("inf" where they are the same is read as a large value).
std::vector<double> framePsnr(const fs::path& a, const fs::path& b, const fs::path& scratch)
{
    fs::path stats = scratch / "psnr.txt";
    runCommand("ffmpeg -v error -nostdin -i " + quoted(a) + " -i " + quoted(b) +
               " -lavfi \"[0:v][1:v]psnr=stats_file=" + stats.string() + "\" -f null -");
    std::vector<double> psnr;
    std::ifstream in(stats);
    std::string line;
    while (std::getline(in, line)) {
        size_t at = line.find("psnr_avg:");
        if (at == std::string::npos)
            continue;
        std::string value = line.substr(at + 9, line.find(' ', at) - at - 9);
        psnr.push_back(value == "inf" ? 1000.0 : std::atof(value.c_str()));
    }
    return psnr;
}

// The electric chair's corridor as its sparks fly: cut into stretches that
// start inside the shower, the joined video must still be the one-process
// one, frame for frame and sample for sample.
TEST(RenderVideo, ThreeJobsMakeTheVideoOneRecordingMakes)
{
    TempDir dir("render_video_jobs");
    const std::string range = " --size 160x90 --fps 10 --from 300 --to 304.3";
    const fs::path single = dir.path() / "single.mp4";
    const fs::path joined = dir.path() / "joined.mp4";

    auto one = runCommand("cd " + quoted(dir.path()) + " && " + kOrvo + " --no-setup" + range + " --record " +
                          quoted(single));
    ASSERT_EQ(one.exitCode, 0) << one.output;
    auto three = runCommand(kScript + " " + quoted(joined) + range + " --jobs 3 --orvo " + kOrvo);
    ASSERT_EQ(three.exitCode, 0) << three.output;
    EXPECT_NE(three.output.find("in 3 stretches"), std::string::npos) << three.output;
    EXPECT_NE(three.output.find("of 19 frames"), std::string::npos) << "progress over all stretches\n"
                                                                    << three.output;
    EXPECT_TRUE(fs::exists(dir.path() / "joined.logs" / "stretch_002.log")) << "each stretch keeps its log";
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".render-video", 0), std::string::npos)
            << "intermediates left behind: " << entry.path();

    StreamFacts a = probe(single, "v:0"), b = probe(joined, "v:0");
    ASSERT_EQ(a.frames, 19); // beats 300 + k × 0.2333 below 304.3
    EXPECT_EQ(b.frames, a.frames);
    EXPECT_NEAR(b.duration, a.duration, 1e-6);
    EXPECT_NEAR(probe(joined, "a:0").duration, probe(single, "a:0").duration, 1e-6);

    std::vector<double> psnr = framePsnr(single, joined, dir.path());
    ASSERT_EQ(psnr.size(), 19u);
    for (size_t k = 0; k < psnr.size(); ++k)
        EXPECT_GE(psnr[k], 45.0) << "frame " << k;

    std::vector<int16_t> sa = decodedAudio(single, dir.path()), sb = decodedAudio(joined, dir.path());
    ASSERT_GT(sa.size(), 44100u); // 1.9 s of stereo
    ASSERT_EQ(sb.size(), sa.size());
    int worst = 0;
    for (size_t i = 0; i < sa.size(); ++i)
        worst = std::max(worst, std::abs(sa[i] - sb[i]));
    EXPECT_LE(worst, 1) << "the joined soundtrack has a seam";
}

// An orvo that fails on every stretch but the first: the script names the
// stretch that failed, exits 1 and writes no video.
TEST(RenderVideo, AFailingStretchFailsTheRunAndLeavesNoVideo)
{
    TempDir dir("render_video_failure");
    const fs::path fake = dir.path() / "orvo";
    {
        std::ofstream script(fake);
        script << "#!/bin/sh\n"
                  "case \" $* \" in *\" --from-frame 0 \"*) sleep 1; exit 0 ;; esac\n"
                  "echo 'orvo: the GL context is gone' >&2\n"
                  "exit 1\n";
    }
    fs::permissions(fake, fs::perms::owner_all);
    const fs::path out = dir.path() / "video.mp4";
    auto r = runCommand(kScript + " " + quoted(out) + " --size 160x90 --fps 10 --from 300 --to 310 --jobs 1 --orvo " +
                        quoted(fake));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("stretch 001 (frames"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the GL context is gone"), std::string::npos) << "the stretch's log\n" << r.output;
    EXPECT_FALSE(fs::exists(out));
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".render-video", 0), std::string::npos)
            << "intermediates left behind: " << entry.path();
}

} // namespace
