/*
 * GLSL 1.50 compatibility sources for small shader tests, and helpers that wrap a source in a
 * shader and link vertex and fragment sources into a program, with an optional geometry stage.
 */
#include "support/ShaderFixture.h"

namespace orvo::test {

using namespace corvane;

// Positions pass through untouched, so test geometry must already be in clip space, from -1 to 1.
const char* const kPositionVertexShader = R"(#version 150 compatibility
in vec3 POSITION;
void main() { gl_Position = vec4(POSITION, 1.0); }
)";

const char* const kWhiteFragmentShader = R"(#version 150 compatibility
void main() { gl_FragColor = vec4(1.0); }
)";

const char* const kPositionTexcoordVertexShader = R"(#version 150 compatibility
in vec3 POSITION;
in vec2 TEXCOORD;
out vec2 uv;
void main() { uv = TEXCOORD; gl_Position = vec4(POSITION, 1.0); }
)";

const char* const kUvFragmentShader = R"(#version 150 compatibility
in vec2 uv;
void main() { gl_FragColor = vec4(uv, 0.0, 1.0); }
)";

// Builds the shader object and sets its source and name; it is not compiled here.
Ref<Shader> makeShader(ShaderKind kind, const std::string& source, const std::string& name)
{
    Ref<Shader> shader = makeRef<Shader>(kind);
    shader->setSource(source);
    shader->setName(name);
    return shader;
}

Ref<Program> linkProgram(const std::string& vertexSource, const std::string& fragmentSource,
                         Ref<Shader> geometryShader)
{
    Ref<Program> program = makeRef<Program>();
    // The two stages always carry the names test.vs and test.fs. The geometry shader is used as
    // given.
    program->setVertexShader(makeShader(ShaderKind::Vertex, vertexSource, "test.vs"));
    program->setFragmentShader(makeShader(ShaderKind::Fragment, fragmentSource, "test.fs"));
    if (geometryShader)
        program->setGeometryShader(geometryShader);
    if (!program->link())
        return nullptr;
    return program;
}

} // namespace orvo::test
