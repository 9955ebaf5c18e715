// orvo: the demo's entry point.

#include "app/ApplicationTest.h"
#include "app/CommandLine.h"
#include "app/ContentRoot.h"
#include "benchmark/BenchmarkRun.h"
#include "gpu/GLErrorLog.h"
#include "viewer/VideoRecorder.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

int main(int argc, char** argv)
{
    orvo::CommandLine options;
    std::string error;
    // A bad command line exits with 2 and the usage text; runtime failures further down exit with
    // 1.
    if (!orvo::parseCommandLine(argc, argv, options, &error)) {
        std::fprintf(stderr, "orvo: %s\n%s", error.c_str(), orvo::usageText().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(orvo::usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("orvo %s\n", ORVO_VERSION);
        return 0;
    }

    namespace fs = std::filesystem;
    std::error_code ec;
    std::string cwd = fs::current_path(ec).string();
    // Output paths are made absolute before the chdir to the content root below, so relative names
    // still resolve against the directory the demo was started in.
    if (options.capturing())
        options.captureDir = fs::absolute(options.captureDir, ec).string();
    if (!options.benchmarkOut.empty()) {
        options.benchmarkOut = fs::absolute(options.benchmarkOut, ec).string();
        std::string why;
        // Checked before the application starts, so an unwritable benchmark file fails at once
        // instead of after a full run.
        if (!orvo::checkWritable(options.benchmarkOut, &why)) {
            std::fprintf(stderr, "orvo: %s\n", why.c_str());
            return 1;
        }
    }
    if (options.recording()) {
        // Absolute, so that ffmpeg never reads the name as an option or a protocol.
        options.recordFile = fs::absolute(options.recordFile, ec).string();
        std::string why = orvo::VideoRecorder::unavailableReason();
        if (!why.empty()) {
            std::fprintf(stderr, "orvo: %s\n", why.c_str());
            return 1;
        }
    }
    std::string exeDir = orvo::executableDirectory();
    // The content root is searched from both the working directory and the executable's directory;
    // an empty result means neither leads to it.
    std::string root = orvo::findContentRoot(cwd, exeDir);
    if (root.empty()) {
        std::fprintf(stderr, "orvo: %s\n", orvo::noContentRootMessage(cwd, exeDir).c_str());
        return 1;
    }
    // chdir only happens when the root differs from the current directory, and a failure stops
    // before any application object is created.
    if (root != cwd && chdir(root.c_str()) != 0) {
        std::fprintf(stderr, "orvo: cannot enter %s\n", root.c_str());
        return 1;
    }

    auto* app = new orvo::ApplicationTest(options);
    bool ran = app->run();
    int code = app->exitCode();
    delete app;
    // GL errors are counted only when glDebug was asked for and the log got installed; any error
    // then turns an otherwise successful exit into 1.
    if (options.glDebug && corvane::GLErrorLog::installed()) {
        int64_t errors = corvane::GLErrorLog::errorCount();
        std::fprintf(stderr, "orvo: %lld GL error%s\n", static_cast<long long>(errors), errors == 1 ? "" : "s");
        if (errors > 0 && code == 0)
            code = 1;
    }
    (void)ran; // a cancelled setup ends with 0; failures set the exit code
    return code;
}
