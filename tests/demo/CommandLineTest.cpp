/*
 * Tests the command-line parser and the search for the content directory. The parser tests feed
 * argument lists through parseCommandLine and check the accepted options, their defaults, and that
 * each refused combination explains itself. The content-root tests build throwaway directory trees
 * under the temp directory. They check the order in which the working directory, the executable's
 * directory and an installed share directory are tried, and the one-line reason given for each
 * kind of broken tree.
 */
#include "app/CommandLine.h"
#include "app/ContentRoot.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <unistd.h>

using namespace orvo;
using orvo::test::asUnprivilegedUser;

namespace {

// Takes the arguments by value so the inserted program name never reaches the caller's list.
bool parse(std::vector<const char*> args, CommandLine& out, std::string* error = nullptr)
{
    // parseCommandLine sees the list as a real argv, so argv[0] must be the program name and the
    // options start at index 1.
    args.insert(args.begin(), "orvo");
    return parseCommandLine(static_cast<int>(args.size()), args.data(), out, error);
}

} // namespace

TEST(CommandLine, NoOptionsMeansTheDemoAsAlways)
{
    CommandLine c;
    ASSERT_TRUE(parse({}, c));
    // With no options nothing is switched on, and capturing() is false as well.
    EXPECT_FALSE(c.help || c.version || c.noSetup || c.fullscreen || c.verticalSync || c.capturing());
    // width, startBeat and toBeat are optionals that stay unset, not zero, when their option is
    // absent.
    EXPECT_FALSE(c.width || c.startBeat || c.toBeat);
}

TEST(CommandLine, ReadsEveryOption)
{
    CommandLine c;
    // "640x360" splits at the x into width 640 and height 360.
    ASSERT_TRUE(parse({"--no-setup", "--size", "640x360", "--fullscreen", "--vsync", "--start", "128"}, c));
    EXPECT_TRUE(c.noSetup && c.fullscreen && c.verticalSync);
    EXPECT_EQ(*c.width, 640);
    EXPECT_EQ(*c.height, 360);
    EXPECT_EQ(*c.startBeat, 128.0f);

    CommandLine d;
    // fromBeat and fps are plain values compared directly, while toBeat is an optional and must be
    // dereferenced.
    ASSERT_TRUE(parse({"--capture", "out", "--fps", "30", "--from", "12.5", "--to", "20"}, d));
    EXPECT_EQ(d.captureDir, "out");
    EXPECT_EQ(d.fps, 30.0);
    EXPECT_EQ(d.fromBeat, 12.5f);
    EXPECT_EQ(*d.toBeat, 20.0f);

    CommandLine e;
    ASSERT_TRUE(parse({"--scene", "maskiner", "--hud", "--no-sound"}, e));
    EXPECT_EQ(e.scene, "maskiner");
    EXPECT_TRUE(e.hud && e.noSound && !e.offline());

    // Everything after --record-args goes to ffmpeg, options included.
    CommandLine f;
    // The second --size comes after --record-args, so it lands in recordArgs unparsed and width
    // stays 641. An odd side is accepted for a.mkv, while the refusals below reject 641 for a.mp4.
    ASSERT_TRUE(parse({"--record", "a.mkv", "--size", "641x361", "--record-args", "-c:v", "ffv1", "--size", "x"}, f));
    EXPECT_TRUE(f.recording() && f.offline() && !f.capturing());
    EXPECT_EQ(f.recordFile, "a.mkv");
    EXPECT_EQ(f.recordArgs, (std::vector<std::string>{"-c:v", "ffv1", "--size", "x"}));
    EXPECT_EQ(*f.width, 641);

    CommandLine g;
    ASSERT_TRUE(parse({"--benchmark", "--size", "320x180", "--from", "8", "--to", "16", "--fps", "2",
                       "--benchmark-out", "b.json"},
                      g));
    EXPECT_TRUE(g.benchmarking() && g.offline() && !g.capturing() && !g.recording());
    EXPECT_EQ(g.benchmarkOut, "b.json");
    EXPECT_EQ(g.fps, 2.0);
    EXPECT_EQ(g.fromBeat, 8.0f);
    EXPECT_EQ(*g.toBeat, 16.0f);
    EXPECT_EQ(*g.width, 320);

    // A stretch of the frames, as scripts/render-video asks for them.
    CommandLine s;
    // --from may be combined with --from-frame and --frames when recording; the frame numbers
    // arrive as unsigned values.
    ASSERT_TRUE(parse({"--record", "a.mkv", "--from", "300", "--from-frame", "120", "--frames", "60"}, s));
    EXPECT_EQ(*s.firstFrame, 120u);
    EXPECT_EQ(*s.frameCount, 60u);

    CommandLine h; // the whole demo at 60 frames per second of music
    // Defaults for a benchmark: no output file, no end beat, and 60 frames per second.
    ASSERT_TRUE(parse({"--benchmark", "--scene", "outro"}, h));
    EXPECT_TRUE(h.benchmarking() && h.benchmarkOut.empty() && !h.toBeat);
    EXPECT_EQ(h.fps, 60.0);
}

TEST(CommandLine, RefusesBadOptions)
{
    // Each entry must be refused on its own. They cover malformed values, options that need
    // another option, and modes that exclude each other.
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"},
        {"--size"},
        {"--size", "640"},
        {"--size", "640x"},
        {"--size", "0x480"},
        {"--size", "64.5x480"},
        {"--start", "-1"},
        {"--start", "abc"},
        {"--fps", "30"},                          // without --capture
        {"--capture", "out", "--fps", "0"},
        {"--capture", "out", "--fps", "nan"},
        {"--capture", "out", "--from", "10", "--to", "5"},
        {"--capture", "out", "--start", "4"},
        {"--capture"},
        {"--record"},
        {"--record", "a.mp4", "--capture", "out"},
        {"--record", "a.mp4", "--size", "641x360"},      // H.264 needs even sides
        {"--record-args", "-c:v", "ffv1"},                // without --record
        {"--scene"},
        {"--scene", "2", "--start", "4"},
        {"--record", "a.mp4", "--scene", "2", "--from", "4"},
        {"--benchmark", "--size", "100"},
        {"--benchmark", "--size", "8x8"},
        {"--benchmark", "--from", "20", "--to", "10"},
        {"--benchmark", "--from", "20", "--to", "20"},
        {"--benchmark", "--fps", "0"},
        {"--benchmark", "--fps", "-2"},
        {"--benchmark", "--capture", "out"},
        {"--record", "a.mp4", "--benchmark"},
        {"--benchmark", "--start", "4"},
        {"--benchmark", "--hud"},
        {"--benchmark-out", "b.json"},                    // without --benchmark
        {"--benchmark", "--benchmark-out"},
        {"--benchmark", "--benchmark-out", ""},
        {"--from-frame", "3"},                            // without --capture or --record
        {"--benchmark", "--frames", "3"},
        {"--capture", "out", "--from-frame", "-1"},
        {"--capture", "out", "--from-frame", "1.5"},
        {"--capture", "out", "--frames", "0"},
        {"--capture", "out", "--frames", "x"},
    };
    for (const auto& args : bad) {
        CommandLine c;
        std::string error;
        // args[0] names the failing entry in the test output.
        EXPECT_FALSE(parse(args, c, &error)) << args[0];
        // A refusal must always come with a reason.
        EXPECT_FALSE(error.empty());
    }
}

TEST(ContentRoot, PrefersTheWorkingDirectoryThenTheExecutablesOwn)
{
    namespace fs = std::filesystem;
    // The seed in the name keeps runs with different seeds out of each other's trees.
    fs::path base = fs::temp_directory_path() / ("orvo_root_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    for (const char* tree : {"cwd", "exe"}) {
        fs::create_directories(base / tree / "content");
        std::ofstream(base / tree / kContentMarker) << "mp3";
    }
    // A source checkout: content/ holds only the shader sources.
    fs::create_directories(base / "source" / "content" / "shaders");
    fs::create_directories(base / "empty");
    // The working directory with a full tree wins. An empty one falls back to the executable's
    // directory. A checkout holding only content/shaders has no marker file and also falls back.
    // With neither holding a tree, the result is the empty string.
    EXPECT_EQ(findContentRoot((base / "cwd").string(), (base / "exe").string()), (base / "cwd").string());
    EXPECT_EQ(findContentRoot((base / "empty").string(), (base / "exe").string()), (base / "exe").string());
    EXPECT_EQ(findContentRoot((base / "source").string(), (base / "exe").string()), (base / "exe").string());
    EXPECT_EQ(findContentRoot((base / "empty").string(), (base / "empty").string()), "");
    // Installed: PREFIX/bin/orvo and PREFIX/share/orvo/content.
    fs::create_directories(base / "prefix" / "bin");
    fs::create_directories(base / "prefix" / "share" / "orvo" / "content");
    std::ofstream(base / "prefix" / "share" / "orvo" / kContentMarker) << "mp3";
    // The executable sits in prefix/bin, so the search also looks in prefix/share/orvo, which
    // holds the marker.
    EXPECT_EQ(findContentRoot((base / "empty").string(), (base / "prefix" / "bin").string()),
              (base / "prefix" / "share" / "orvo").string());
    // A tree in the working directory is still preferred over the installed one.
    EXPECT_EQ(findContentRoot((base / "cwd").string(), (base / "prefix" / "bin").string()), (base / "cwd").string());
    fs::remove_all(base);
}

TEST(ContentRoot, SaysWhyADirectoryHoldsNoContentTree)
{
    namespace fs = std::filesystem;
    // The process id keeps concurrent runs from sharing one directory.
    const fs::path base = fs::temp_directory_path() / ("orvo_broken_" + std::to_string(getpid()));
    fs::create_directories(base);
    fs::permissions(base, fs::perms::all); // nobody passes through it
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* says;
    } cases[] = {
        {"whole", [](const fs::path& d) { fs::create_directories(d / "content"); std::ofstream(d / kContentMarker) << "mp3"; }, ""},
        {"absent", [](const fs::path&) {}, "/absent/content does not exist"},
        {"file", [](const fs::path& d) { std::ofstream(d / "content") << "not a tree"; }, "/file/content is not a directory"},
        {"empty", [](const fs::path& d) { fs::create_directories(d / "content"); }, "/empty/content is empty"},
        {"source", [](const fs::path& d) { fs::create_directories(d / "content" / "shaders"); },
         "/source/content/Orvo_final.mp3 does not exist"},
        {"marker_dir", [](const fs::path& d) { fs::create_directories(d / kContentMarker); },
         "/marker_dir/content/Orvo_final.mp3 is not a file"},
        {"dangling", [](const fs::path& d) { fs::create_directory_symlink("/nonexistent/orvo", d / "content"); },
         "/dangling/content is a link to /nonexistent/orvo, which does not exist"},
        {"unsearchable",
         [](const fs::path& d) {
             fs::create_directories(d / "content");
             std::ofstream(d / kContentMarker) << "mp3";
             fs::permissions(d / "content", fs::perms::none);
         },
         "/unsearchable/content cannot be read (Permission denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = base / c.name;
        fs::create_directories(dir);
        // Every case directory is opened to all users so the unprivileged checks can enter it;
        // only the unsearchable case then locks its content directory.
        fs::permissions(dir, fs::perms::all);
        c.make(dir);
        std::string problem;
        // Runs the check as an unprivileged user, since a privileged process could read through
        // the locked directory and miss the permission error.
        asUnprivilegedUser([&] { problem = contentTreeProblem(dir.string()); });
        // An empty expected message marks the one whole tree, which must report no problem.
        if (*c.says == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
            // Each reason must fit on one line.
            EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
        }
        std::string root;
        asUnprivilegedUser([&] { root = findContentRoot(dir.string(), (base / "absent").string()); });
        // The executable-side candidate is the absent case's directory, which has no tree, so only
        // the whole tree is found.
        EXPECT_EQ(root, *c.says ? "" : dir.string());
    }
    // Gives the locked directory back to its owner so remove_all can descend into it.
    fs::permissions(base / "unsearchable" / "content", fs::perms::owner_all);
    fs::remove_all(base);
}

TEST(ContentRoot, TheMessageNamesEachPlaceOnce)
{
    // With the same path for both places, the message names /nonexistent/a/content only once. It
    // then adds the installed location taken from the parent: /nonexistent/a goes to /nonexistent,
    // then /nonexistent/share/orvo/content.
    const std::string message = noContentRootMessage("/nonexistent/a", "/nonexistent/a");
    EXPECT_EQ(message, "no content directory: /nonexistent/a/content does not exist; "
                       "/nonexistent/share/orvo/content does not exist");
}
