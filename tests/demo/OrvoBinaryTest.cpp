// The orvo executable as a user meets it.

#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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

// Without a display the setup dialog cannot be shown: the demo goes on with
// its defaults, and then says that it has nowhere to open its window.
TEST(OrvoBinary, WithoutADisplayTheDialogIsSkippedAndTheWindowFailureNamed)
{
    Result r = runCommand("cd " + std::string(ORVO_BIN_DIR) + " && env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 ./orvo");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("cannot open a window"), std::string::npos) << r.output;
}

} // namespace
