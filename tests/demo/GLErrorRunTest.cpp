// GL errors: the log counts what the driver reports, names the pass, and a
// whole run of the demo makes none.

#include "gpu/GLErrorLog.h"
#include "support/GLTestContext.h"
#include "support/RunCommand.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using corvane::GLErrorLog;

TEST(GLErrorLog, CountsWhatTheDriverReportsAndNamesThePass)
{
    orvo::test::GLTestContext context;
    ASSERT_TRUE(context.ok()) << context.error();
    ASSERT_TRUE(GLErrorLog::install()) << "llvmpipe has KHR_debug";

    int64_t before = GLErrorLog::errorCount();
    GLErrorLog::setPass("test pass");
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(GLErrorLog::errorCount(), before) << "valid calls are not errors";

    testing::internal::CaptureStderr();
    glBindTexture(0x1234, 0); // not a texture target
    glGetError();
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(GLErrorLog::errorCount(), before + 1);
    EXPECT_NE(printed.find("GL error in test pass"), std::string::npos) << printed;
}

TEST(GLErrorLog, WholeDemoCapturedSmallMakesNoGLError)
{
    // One small frame every two beats from the first beat to the last.
    fs::path out = fs::temp_directory_path() / ("orvo_gldebug_" + std::to_string(getpid()));
    fs::remove_all(out);
    const double fps = 140.0 / (60.0 * 2.0);
    char command[512];
    std::snprintf(command, sizeof command,
                  "cd %s && ./orvo --capture %s --gl-debug --size 160x96 --fps %.6f --from 0 --to 632 2>&1",
                  ORVO_BIN_DIR, out.c_str(), fps);
    orvo::test::CommandResult r = orvo::test::runCommand(command);
    fs::remove_all(out);
    // orvo's own lines, without the capture's progress.
    std::string said;
    for (size_t at = r.output.find("orvo:"); at != std::string::npos; at = r.output.find("orvo:", at + 1))
        said += r.output.substr(at, r.output.find('\n', at) - at) + "\n";
    // A sanitized orvo fails with its report after orvo's own lines: show it.
    size_t report = std::min(r.output.find("Sanitizer"), r.output.find("runtime error:"));
    std::string sanitizer;
    if (report != std::string::npos) {
        size_t line = r.output.rfind('\n', report);
        sanitizer = r.output.substr(line == std::string::npos ? 0 : line + 1, 4000);
    }
    EXPECT_EQ(r.exitCode, 0) << said << sanitizer;
    EXPECT_NE(said.find("orvo: 0 GL errors"), std::string::npos) << said;
}

} // namespace
