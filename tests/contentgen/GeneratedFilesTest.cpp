// The model and scene-file generators are deterministic: two runs write
// the same bytes.

#include "common/Context.h"
#include "models/Models.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The whole file is read as raw bytes. A file that cannot be opened gives an empty vector, which
// the test then flags.
std::vector<char> bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GeneratedFiles, TwoRunsWriteIdenticalModelsAndSceneFiles)
{
    // The process id in the directory name keeps simultaneous test runs from writing into each
    // other's output.
    const fs::path base = fs::temp_directory_path() / ("orvo_generated_" + std::to_string(getpid()));
    for (const char* run : {"a", "b"}) {
        contentgen::Context ctx((base / run).string());
        // The generators' printed progress is captured and thrown away, so it does not clutter the
        // test log.
        testing::internal::CaptureStdout();
        EXPECT_EQ(contentgen::models::run(ctx), 0);
        EXPECT_EQ(contentgen::scenes::run(ctx), 0);
        testing::internal::GetCapturedStdout();
    }
    int compared = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base / "a")) {
        if (!entry.is_regular_file())
            continue;
        const fs::path relative = fs::relative(entry.path(), base / "a");
        SCOPED_TRACE(relative.string());
        const std::vector<char> first = bytes(entry.path());
        EXPECT_FALSE(first.empty());
        EXPECT_TRUE(first == bytes(base / "b" / relative));
        ++compared;
    }
    // Files are listed from run "a" only. Their count must equal the two catalogues together, one
    // file per entry; an extra file that only run "b" writes would go unnoticed.
    EXPECT_EQ(compared, static_cast<int>(contentgen::models::catalogue().size() + contentgen::scenes::catalogue().size()));
    fs::remove_all(base);
}

} // namespace
