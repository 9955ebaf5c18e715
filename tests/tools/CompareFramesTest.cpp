// scripts/compare-frames: two captured sequences compared frame by frame.
// It must pass identical and nearly identical sequences, and fail (naming
// the frame) where one frame shows another picture or a frame is missing.

#include "image/PngWriter.h"
#include "support/ContentFixtures.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using orvo::test::runCommand;
using orvo::test::TempDir;

const std::string kScript = std::string(ORVO_SOURCE_DIR) + "/scripts/compare-frames";
constexpr int kSize = 32;

// A gradient frame; `seed` shifts it so that frames of a sequence differ.
std::vector<uint8_t> frame(int seed)
{
    std::vector<uint8_t> rgb(kSize * kSize * 3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(y * kSize + x) * 3 + c] = static_cast<uint8_t>((x * 7 + y * 3 + c * 40 + seed * 11) % 256);
    return rgb;
}

void writeSequence(const TempDir& dir, const std::vector<std::vector<uint8_t>>& frames)
{
    for (size_t i = 0; i < frames.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06zu.png", i);
        ASSERT_TRUE(corvane::writePng(dir.file(name), kSize, kSize, 3, frames[i].data()));
    }
}

std::vector<std::vector<uint8_t>> sequence(int count)
{
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(frame(i));
    return frames;
}

TEST(CompareFrames, PassesTheSamePicturesAndFailsAnotherOneNamingIt)
{
    struct Case {
        const char* what;
        int afterCount;
        int changedFrame;  // -1: none
        int changedPixels; // pixels of the changed frame moved by one level, or (-1) the frame replaced
        int exitCode;
        const char* said;
    };
    const Case cases[] = {
        {"identical", 4, -1, 0, 0, "4 frames, 4 identical"},
        {"one level off in a few pixels", 4, 1, 3, 0, "4 frames, 3 identical, lowest PSNR"},
        {"another picture", 4, 2, -1, 1, "frame_000002.png"},
        {"a frame missing", 3, -1, 0, 1, "has 4 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir before("compare-before"), after("compare-after");
        writeSequence(before, sequence(4));
        auto frames = sequence(c.afterCount);
        if (c.changedFrame >= 0) {
            if (c.changedPixels < 0)
                frames[c.changedFrame] = frame(c.changedFrame + 9);
            else
                for (int p = 0; p < c.changedPixels; ++p)
                    frames[c.changedFrame][p * 3] ^= 1;
        }
        writeSequence(after, frames);
        auto r = runCommand(kScript + " '" + before.path().string() + "' '" + after.path().string() + "'");
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    }
}

TEST(CompareFrames, RefusesWhatIsNotACapture)
{
    TempDir empty("compare-empty"), frames("compare-frames");
    writeSequence(frames, sequence(2));
    const std::string e = "'" + empty.path().string() + "'", f = "'" + frames.path().string() + "'";
    for (const std::string& args : {e + " " + f, f + " " + f + " --min-psnr lots", f})
        EXPECT_EQ(runCommand(kScript + " " + args).exitCode, 2) << args;
}

} // namespace
