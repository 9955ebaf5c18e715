#pragma once

#include "core/Ref.h"
#include "gpu/Program.h"
#include "gpu/Shader.h"

#include <string>

namespace orvo::test {

// A vertex stage that passes the POSITION attribute on unchanged.
extern const char* const kPositionVertexShader;
// A fragment stage that writes opaque white.
extern const char* const kWhiteFragmentShader;
// A vertex stage with POSITION and TEXCOORD that hands the coordinates on
// as "uv", and a fragment stage that shows them as red and green.
extern const char* const kPositionTexcoordVertexShader;
extern const char* const kUvFragmentShader;

// A shader of the given stage with the source and file name given.
corvane::Ref<corvane::Shader> makeShader(corvane::ShaderKind kind, const std::string& source,
                                         const std::string& name = "test");

// A program of a vertex, a fragment and optionally a geometry shader,
// linked; an empty reference when linking fails.
corvane::Ref<corvane::Program> linkProgram(const std::string& vertexSource,
                                           const std::string& fragmentSource,
                                           corvane::Ref<corvane::Shader> geometryShader = nullptr);

} // namespace orvo::test
