#pragma once

#include "core/Ref.h"
#include "gpu/Shader.h"
#include "loaders/Loader.h"

#include <functional>
#include <istream>
#include <string>

namespace corvane {

// Reads GLSL sources and expands "#include <name>" textually from the
// include directory, anywhere in the text, until none is left.
class ShaderLoader : public Loader {
public:
    ShaderLoader() : Loader("glsl:GLSL:vs:VS:fs:FS:gs:GS") {}

    void setIncludeDirectory(const std::string& path) { includeDirectory_ = path; }
    // Reads an included file's text given its path (the include directory
    // and the name); empty means missing. Files are read from disk unless
    // another reader is set (an in-memory file set, for example).
    using IncludeReader = std::function<std::string(const std::string& path)>;
    void setIncludeReader(IncludeReader reader) { includeReader_ = std::move(reader); }
    const std::string& includeDirectory() const { return includeDirectory_; }

    // The shader of the given stage with the file's expanded text, named
    // after the path; none when the file or an included file is missing or
    // empty, or an include is malformed, unsafe or cyclic (a line on
    // standard error names the file and the fault).
    Ref<Shader> loadFromFile(const std::string& path, ShaderKind kind);
    // Expands the includes of a text held in memory; the path names it in
    // messages.
    Ref<Shader> loadFromText(const std::string& text, const std::string& path, ShaderKind kind);
    Ref<Shader> loadFromMemory(const void*, size_t, ShaderKind) { return nullptr; }
    Ref<Shader> loadFromStream(std::istream&, ShaderKind) { return nullptr; }

    // Why the last load failed.
    const std::string& lastError() const { return error_; }

    // Expansion bounds: beyond them an include chain counts as a cycle.
    static constexpr int kMaxExpansions = 1024;
    static constexpr size_t kMaxTextSize = 16u << 20;

private:
    bool fail(const std::string& message);

    std::string includeDirectory_;
    IncludeReader includeReader_;
    std::string error_;
};

// The whole text of a file; empty when it cannot be read.
std::string readTextFile(const std::string& path);

} // namespace corvane
