// The orvo executable as a user meets it.

#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using Result = orvo::test::CommandResult;
using orvo::test::runCommand;

const std::string kOrvo = std::string(ORVO_BIN_DIR) + "/orvo";

TEST(OrvoBinary, HelpVersionAndBadOptions)
{
    Result help = runCommand(kOrvo + " --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("usage: orvo"), std::string::npos);
    EXPECT_NE(help.output.find("--capture DIR"), std::string::npos);

    Result version = runCommand(kOrvo + " --version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.rfind("orvo ", 0), 0u);

    Result bad = runCommand(kOrvo + " --frobnicate");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("unknown option '--frobnicate'"), std::string::npos);
    EXPECT_NE(bad.output.find("usage: orvo"), std::string::npos);
}

TEST(OrvoBinary, MissingContentIsNamedAndFailsTheRun)
{
    fs::path dir = fs::temp_directory_path() / ("orvo_nocontent_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(kOrvo, dir / "orvo", fs::copy_options::overwrite_existing);

    // No content directory anywhere.
    Result none = runCommand("cd " + dir.string() + " && ./orvo --no-setup");
    EXPECT_NE(none.exitCode, 0);
    EXPECT_NE(none.output.find("no content directory"), std::string::npos) << none.output;

    // A content directory without the soundtrack (a source checkout's) is
    // not taken for the content tree, and the message says what was sought.
    fs::create_directories(dir / "content" / "shaders");
    Result missing = runCommand("cd " + dir.string() + " && ./orvo --no-setup");
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.output.find("content/Orvo_final.mp3"), std::string::npos) << missing.output;
    fs::remove_all(dir);
}

// An install whose content tree is broken: one line saying what is wrong
// with it, and a failed run. A tree nobody may search is tried as nobody
// when the tests run as root.
TEST(OrvoBinary, ABrokenContentTreeIsOneLineAndAFailedRun)
{
    const fs::path dir = fs::temp_directory_path() / ("orvo_brokentree_" + std::to_string(getpid()));
    struct Case {
        const char* name;
        void (*make)(const fs::path& content);
        const char* says;
    } cases[] = {
        {"file", [](const fs::path& c) { std::ofstream(c) << "not a tree"; }, "content is not a directory"},
        {"empty", [](const fs::path& c) { fs::create_directories(c); }, "content is empty"},
        {"dangling", [](const fs::path& c) { fs::create_directory_symlink("/nonexistent/orvo", c); },
         "content is a link to /nonexistent/orvo, which does not exist"},
        {"unsearchable",
         [](const fs::path& c) {
             fs::create_directories(c);
             std::ofstream(c / "Orvo_final.mp3") << "mp3";
             fs::permissions(c, fs::perms::none);
         },
         "content cannot be read (Permission denied)"},
    };
    const std::string asNobody = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms::all);
        fs::copy_file(kOrvo, dir / "orvo", fs::copy_options::overwrite_existing);
        c.make(dir / "content");
        Result r = runCommand("cd " + dir.string() + " && " + asNobody + "./orvo --capture out --size 32x32");
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line: " << r.output;
        EXPECT_FALSE(fs::exists(dir / "out")) << "nothing is captured";
        std::error_code ec;
        fs::permissions(dir / "content", fs::perms::owner_all, ec);
        fs::remove_all(dir);
    }
}

// Without a display the setup dialog cannot be shown: the demo goes on with
// its defaults, and then says that it has nowhere to open its window.
TEST(OrvoBinary, WithoutADisplayTheDialogIsSkippedAndTheWindowFailureNamed)
{
    Result r = runCommand("cd " + std::string(ORVO_BIN_DIR) + " && env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 ./orvo");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("cannot open a window"), std::string::npos) << r.output;
}

// Without ffmpeg, --record says so in one line that names the PNG capture,
// before any window opens.
TEST(OrvoBinary, RecordingWithoutFfmpegNamesTheCapture)
{
    Result r = runCommand("env PATH=/nonexistent " + kOrvo + " --record /tmp/orvo_never.mp4");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("ffmpeg is not installed"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--capture DIR"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line: " << r.output;
    EXPECT_FALSE(fs::exists("/tmp/orvo_never.mp4"));
}

// A scene the timeline does not have: the valid ones are listed.
TEST(OrvoBinary, AWrongSceneListsTheValidOnes)
{
    fs::path out = fs::temp_directory_path() / ("orvo_wrongscene_" + std::to_string(getpid()));
    Result r = runCommand("cd / && timeout 300 " + kOrvo + " --scene Tunnel --capture " + out.string());
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("no scene 'Tunnel'"), std::string::npos) << r.output;
    for (const char* scene : {"1  CubeWorld (beats 0 to 128)", "CylinderWorld", "Maskiner", "Outro"})
        EXPECT_NE(r.output.find(scene), std::string::npos) << scene << " in " << r.output;
    fs::remove_all(out);
}

// cmake --install puts orvo, its content, a desktop entry, an icon and a
// manual page under the prefix; the installed orvo finds its content from
// any working directory.
TEST(OrvoBinary, TheInstalledTreeRunsFromAnotherDirectory)
{
    fs::path prefix = fs::temp_directory_path() / ("orvo_prefix_" + std::to_string(getpid()));
    fs::remove_all(prefix);
    // The build directory holds bin/, where orvo is.
    const std::string buildDir = fs::path(ORVO_BIN_DIR).parent_path().string();
    Result install = runCommand("cmake --install '" + buildDir + "' --prefix '" + prefix.string() + "'");
    ASSERT_EQ(install.exitCode, 0) << install.output;
    for (const char* file : {"bin/orvo", "share/orvo/content/Orvo_final.mp3", "share/orvo/content/shaders",
                             "share/orvo/content/textures/white.png", "share/applications/orvo.desktop",
                             "share/icons/hicolor/scalable/apps/orvo.svg", "share/man/man6/orvo.6.gz",
                             "share/metainfo/org.brisklab.orvo.metainfo.xml"})
        EXPECT_TRUE(fs::exists(prefix / file)) << file;
    EXPECT_FALSE(fs::exists(prefix / "bin" / "contentgen")) << "only the demo is installed";
    EXPECT_FALSE(fs::exists(prefix / "bin" / "demo_tests")) << "only the demo is installed";

    // From the root directory, which holds no content, one frame of the
    // Maskiner scene.
    fs::path out = prefix / "frames";
    Result run = runCommand("cd / && timeout 300 '" + (prefix / "bin" / "orvo").string() + "' --capture '" +
                            out.string() + "' --from 200 --to 200.01 --size 64x48");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(out / "frame_000000.png")) << run.output;
    fs::remove_all(prefix);
}

} // namespace
