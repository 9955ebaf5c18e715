// The storyboard: planning the beats, tiling frames, and the script as a
// scene developer runs it.

#include "Storyboard.h"
#include "app/FrameCapture.h"
#include "image/PngWriter.h"
#include "sheet/TileSheet.h"
#include "support/PngRead.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using contentgen::sheet::Picture;
using contentgen::sheet::TileSheet;

// A per-test directory named from the test and the process id, emptied before use so files left by
// an earlier run under the same name cannot satisfy the checks, and removed again on destruction.
struct ScratchDir {
    fs::path path;
    explicit ScratchDir(const std::string& name)
        : path(fs::temp_directory_path() / ("orvo_" + name + "_" + std::to_string(getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchDir() { fs::remove_all(path); }
};

// Frame i: a gradient of its own, so that a frame in the wrong cell, flipped
// or shifted shows.
Picture testFrame(int i, int w, int h)
{
    // Every channel wraps modulo 256 through the cast; red depends on x and the frame, green on y,
    // blue only on the frame, so frame 2 at (3, 0) is (89, 0, 110), and a shift, flip or wrong
    // cell changes some pixel.
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* d = p.pixel(x, y);
            d[0] = static_cast<uint8_t>(x * 5 + i * 37);
            d[1] = static_cast<uint8_t>(y * 9);
            d[2] = static_cast<uint8_t>(i * 50 + 10);
        }
    return p;
}

// Strict comparisons treat rectangles as half-open, so cells that only share an edge do not count
// as overlapping.
bool overlap(const TileSheet::Rect& a, const TileSheet::Rect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(Storyboard, TilesEveryFrameIntoItsOwnCellWithItsCaption)
{
    ScratchDir dir("storyboard_tiles");
    const int w = 48, h = 27, count = 7;
    std::vector<std::string> frames, captions;
    for (int i = 0; i < count; ++i) {
        captions.push_back("beat " + std::to_string(300 + 2 * i));
        // Frame 4 gets an empty path so the sheet must draw its cell as missing (dark red, checked
        // below) and still tile the other six in order.
        if (i == 4) {
            frames.push_back(""); // never rendered
            continue;
        }
        Picture p = testFrame(i, w, h);
        std::string path = (dir.path / ("f" + std::to_string(i) + ".png")).string();
        ASSERT_TRUE(corvane::writePng(path, w, h, 3, p.rgb.data()));
        frames.push_back(path);
    }
    const std::string out = (dir.path / "sheet.png").string();
    std::string error;
    ASSERT_TRUE(storyboard::tileFrames(frames, captions, "a test", out, &error)) << error;

    orvo::test::Image sheet;
    ASSERT_TRUE(orvo::test::readPng(out, sheet));
    // A TileSheet built with the same count, frame size and title gives the layout that tileFrames
    // is expected to use, so its rects say where each frame and caption must appear.
    TileSheet layout(count, w, h, "a test");
    ASSERT_TRUE(layout.ok()) << layout.error();
    EXPECT_EQ(sheet.width, layout.picture().width);
    EXPECT_EQ(sheet.height, layout.picture().height);
    EXPECT_GE(layout.columns() * layout.rows(), count);
    // With 7 frames in 3 columns, 3 rows pass ((3 - 1) * 3 = 6 < 7), while 4 rows would leave the
    // last row empty (9 >= 7) and fail.
    EXPECT_LT((layout.rows() - 1) * layout.columns(), count) << "no row may be left empty";

    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const TileSheet::Rect cell = layout.cell(i), caption = layout.caption(i);
        ASSERT_GE(cell.x, 0);
        ASSERT_GE(cell.y, 0);
        ASSERT_LE(caption.x + caption.width, sheet.width);
        ASSERT_LE(caption.y + caption.height, sheet.height);
        EXPECT_EQ(cell.width, w);
        EXPECT_EQ(cell.height, h);
        for (int j = 0; j < count; ++j) {
            if (j == i)
                continue;
            EXPECT_FALSE(overlap(cell, layout.cell(j)) || overlap(caption, layout.cell(j)) ||
                         overlap(caption, layout.caption(j)))
                << "overlaps cell " << j;
        }

        const Picture expected = i == 4 ? Picture() : testFrame(i, w, h);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* s = sheet.pixel(cell.x + x, cell.y + y);
                // The missing frame passes only where red is above 80 and green and blue are below
                // 40.
                if (i == 4)
                    wrong += !(s[0] > 80 && s[1] < 40 && s[2] < 40); // dark red: missing
                else
                    wrong += s[0] != expected.pixel(x, y)[0] || s[1] != expected.pixel(x, y)[1] ||
                             s[2] != expected.pixel(x, y)[2];
            }
        EXPECT_EQ(wrong, 0);

        // Caption text is found by counting pixels with red above 160; more than 10 such pixels
        // means something was drawn there.
        int bright = 0;
        for (int y = 0; y < caption.height; ++y)
            for (int x = 0; x < caption.width; ++x)
                bright += sheet.pixel(caption.x + x, caption.y + y)[0] > 160;
        EXPECT_GT(bright, 10) << "the caption under the frame is missing";
    }
}

TEST(Storyboard, LargeSheetsStayScreenShaped)
{
    // Counts from 8 to 60 with 16:9, 4:3 and 3:1 frames must all give a sheet wider than tall but
    // under 3.2:1, with no empty last row.
    for (int count : {8, 12, 21, 40, 60})
        for (auto size : {std::pair{640, 360}, std::pair{320, 240}, std::pair{480, 160}}) {
            TileSheet layout(count, size.first, size.second, "t");
            ASSERT_TRUE(layout.ok());
            double aspect = static_cast<double>(layout.picture().width) / layout.picture().height;
            EXPECT_GT(aspect, 1.0) << count << " at " << size.first << "x" << size.second;
            EXPECT_LT(aspect, 3.2) << count << " at " << size.first << "x" << size.second;
            EXPECT_LT((layout.rows() - 1) * layout.columns(), count);
        }
}

TEST(Storyboard, BeatsLandWhereOrvoCapturesThem)
{
    struct Case {
        double from, to, step;
        size_t count;
        double last;
    };
    const Case cases[] = {
        {300, 340, 2, 21, 340},         // the usual: TO included
        {0, 8, 1.0 / 3.0, 25, 8},       // a step that binary cannot hold exactly
        {296.7, 300.1, 0.1, 35, 300.1}, // decimal steps
        {12.5, 13, 0.25, 3, 13},
        {100, 100, 4, 1, 100},          // a single frame
        {0, 5, 2, 3, 4},                // TO off the grid: the last beat before it
        {511.9, 515.9, 0.5, 9, 515.9},  // far into the demo, where floats are coarse
    };
    ScratchDir dir("storyboard_plan");
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " to " + std::to_string(c.to) + " step " +
                     std::to_string(c.step));
        storyboard::Plan plan;
        std::string error;
        ASSERT_TRUE(storyboard::planBeats(c.from, c.to, c.step, plan, &error)) << error;
        ASSERT_EQ(plan.beats.size(), c.count);
        EXPECT_NEAR(plan.beats.front(), c.from, 1e-9);
        EXPECT_NEAR(plan.beats.back(), c.last, 1e-9);

        // orvo's own frame arithmetic (with its float beats) must give
        // exactly these frames for the options the storyboard passes.
        orvo::FrameCapture capture(dir.path.string(), plan.fps, static_cast<float>(plan.from),
                                   static_cast<float>(plan.captureTo));
        size_t frames = 0;
        // Counts frames orvo would capture before its end beat; the frames <= count limit ends the
        // loop at count + 1 if captureTo lies too far out.
        while (capture.beatOfFrame(frames) < capture.toBeat() && frames <= c.count)
            ++frames;
        EXPECT_EQ(frames, c.count);
        for (size_t k = 0; k < plan.beats.size(); ++k)
            EXPECT_NEAR(capture.beatOfFrame(k), plan.beats[k], 1e-3) << "frame " << k;
    }
}

TEST(Storyboard, RefusesBeatsItCannotCapture)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double from, to, step;
        const char* why;
    };
    // From 0 to 1000 in steps of 0.5 is 2001 beats, which the plan must refuse with a message
    // containing "at most".
    const Case cases[] = {
        {10, 5, 1, "TO must not come before FROM"},
        {0, 10, 0, "STEP must be more than 0"},
        {0, 10, -1, "STEP must be more than 0"},
        {-1, 10, 1, "FROM must be a beat of 0 or more"},
        {0, 1000, 0.5, "at most"},
        {0, 1, 0.001, "STEP must be at least"},
        {nan, 10, 1, "must be numbers"},
        {0, 10, nan, "must be numbers"},
    };
    for (const Case& c : cases) {
        storyboard::Plan plan;
        std::string error;
        EXPECT_FALSE(storyboard::planBeats(c.from, c.to, c.step, plan, &error)) << c.why;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(Storyboard, BeatLabelsAndFrameNames)
{
    struct Case {
        double beat;
        const char* label;
        const char* file;
    };
    // Whole beats have no decimals, values within a tiny distance of a whole beat print as that
    // whole number, and file names pad the integer part to three digits without cutting longer
    // ones (1024.25).
    const Case cases[] = {
        {300, "300", "beat_300.png"},     {300.5, "300.5", "beat_300.5.png"},
        {96, "96", "beat_096.png"},       {0, "0", "beat_000.png"},
        {0.125, "0.125", "beat_000.125.png"}, {12.0000001, "12", "beat_012.png"},
        {1.9999999, "2", "beat_002.png"}, {1024.25, "1024.25", "beat_1024.25.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storyboard::beatLabel(c.beat), c.label);
        EXPECT_EQ(storyboard::frameFileName(c.beat), c.file);
    }
}

// The script as a scene developer runs it, on the real orvo.
TEST(Storyboard, ScriptCapturesTilesAndKeepsTheFrames)
{
    ScratchDir dir("storyboard_script");
    const std::string out = (dir.path / "board.png").string();
    // The script is pointed at the build tree through ORVO_BUILD_DIR, here the parent of
    // ORVO_BIN_DIR.
    const std::string build = fs::path(ORVO_BIN_DIR).parent_path().string();
    // Beats 300 to 301 in steps of 0.5 at 64x36 must give exactly three frames.
    const std::string command = "ORVO_BUILD_DIR='" + build + "' '" + ORVO_SOURCE_DIR + "/scripts/storyboard' '" + out +
                                "' 300 301 0.5 64x36";
    orvo::test::CommandResult run = orvo::test::runCommand(command);
    ASSERT_EQ(run.exitCode, 0) << command << "\n" << run.output;

    // The script keeps its frames in a directory named after the output file: board.png gives
    // board_frames.
    const fs::path frames = dir.path / "board_frames";
    const char* names[] = {"beat_300.png", "beat_300.5.png", "beat_301.png"};
    TileSheet layout(3, 64, 36, "t");
    orvo::test::Image sheet;
    ASSERT_TRUE(orvo::test::readPng(out, sheet));
    ASSERT_EQ(sheet.width, layout.picture().width);
    ASSERT_EQ(sheet.height, layout.picture().height);
    // Each kept frame must match its cell in the sheet exactly, channel by channel.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        orvo::test::Image frame;
        ASSERT_TRUE(orvo::test::readPng((frames / names[i]).string(), frame));
        ASSERT_EQ(frame.width, 64);
        ASSERT_EQ(frame.height, 36);
        const TileSheet::Rect cell = layout.cell(i);
        int wrong = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 64; ++x)
                for (int k = 0; k < 3; ++k)
                    wrong += frame.pixel(x, y)[k] != sheet.pixel(cell.x + x, cell.y + y)[k];
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_FALSE(fs::exists(frames / "beat_301.5.png")) << "a frame after TO";
    // Frames must be renamed to beat_ names, not left as frame_ plus a number.
    EXPECT_FALSE(fs::exists(frames / "frame_000000.png")) << "frames keep orvo's names";
}

TEST(Storyboard, ScriptExplainsBadArguments)
{
    const std::string script = std::string(ORVO_SOURCE_DIR) + "/scripts/storyboard";
    const std::string build = fs::path(ORVO_BIN_DIR).parent_path().string();
    struct Case {
        std::string args;
        int code;
    };
    // Exit code 2 is expected for a missing argument, TO before FROM, a zero step and a size that
    // is not WxH.
    const Case cases[] = {
        {"out.png 10", 2},
        {"out.png 10 5 1", 2},
        {"out.png 0 10 0", 2},
        {"out.png 0 10 1 wide", 2},
    };
    for (const Case& c : cases) {
        // Running from the temporary directory keeps the relative out.png from landing in the
        // source tree.
        orvo::test::CommandResult run = orvo::test::runCommand("cd '" + fs::temp_directory_path().string() +
                                                               "' && ORVO_BUILD_DIR='" + build + "' '" + script +
                                                               "' " + c.args);
        EXPECT_EQ(run.exitCode, c.code) << c.args << "\n" << run.output;
    }
}

} // namespace
