// libFuzzer entry point for the command-line parser: the input's bytes are
// split at NUL characters into arguments after the program name.
#include "app/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args{"orvo"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (!current.empty())
        args.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);

    orvo::CommandLine line;
    std::string error;
    if (!orvo::parseCommandLine(static_cast<int>(args.size()), argv.data(), line, &error) && error.empty())
        std::abort();
    return 0;
}
