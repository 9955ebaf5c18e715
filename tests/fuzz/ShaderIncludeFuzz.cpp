// libFuzzer entry point for shader include expansion over an in-memory
// file set. The input is split at "\n====\n": the first part is the shader
// text, the following parts are the files "0.glsl", "1.glsl", ... that it
// and they may include.
#include "loaders/ShaderLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string kSeparator = "\n====\n";
    std::string input(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> files;
    std::string main;
    size_t start = 0;
    for (int part = -1;; ++part) {
        size_t end = input.find(kSeparator, start);
        std::string text = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part < 0)
            main = text;
        else
            files["shaders/" + std::to_string(part) + ".glsl"] = text;
        if (end == std::string::npos)
            break;
        start = end + kSeparator.size();
    }

    corvane::ShaderLoader loader;
    loader.setIncludeDirectory("shaders/");
    loader.setIncludeReader([&](const std::string& path) {
        auto found = files.find(path);
        return found == files.end() ? std::string() : found->second;
    });
    corvane::Ref<corvane::Shader> shader = loader.loadFromText(main, "fuzz.glsl", corvane::ShaderKind::Fragment);
    if (!shader && loader.lastError().empty())
        std::abort();
    if (shader && shader->source().size() > corvane::ShaderLoader::kMaxTextSize + input.size())
        std::abort(); // expansion must stay bounded
    return 0;
}
