#include "renderer/Uniforms.h"

namespace orvo {

namespace {

// The uniform, when the program has it and is the one GL draws with. A
// value meant for another program would land in whatever uniform of the
// bound one has that location (or fail on a type mismatch): while the
// shadow maps are drawn, for example, the scene's drawables still set their
// own programs' uniforms, but the shadow program is bound.
const corvane::ShaderVariable* find(const corvane::Program* program, std::string_view name)
{
    if (!program || program->handle() == 0)
        return nullptr;
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (static_cast<GLhandleARB>(current) != program->handle())
        return nullptr;
    return program->findUniform(name);
}

} // namespace

void setUniform1f(const corvane::Program* program, std::string_view name, float x)
{
    if (const auto* u = find(program, name))
        glUniform1f(u->location, x);
}

void setUniform2f(const corvane::Program* program, std::string_view name, float x, float y)
{
    if (const auto* u = find(program, name))
        glUniform2f(u->location, x, y);
}

void setUniform3f(const corvane::Program* program, std::string_view name, float x, float y, float z)
{
    if (const auto* u = find(program, name))
        glUniform3f(u->location, x, y, z);
}

void setUniform4f(const corvane::Program* program, std::string_view name, float x, float y, float z, float w)
{
    if (const auto* u = find(program, name))
        glUniform4f(u->location, x, y, z, w);
}

void setUniform3fv(const corvane::Program* program, std::string_view name, int count, const float* values)
{
    if (const auto* u = find(program, name))
        glUniform3fv(u->location, count, values);
}

void setUniform4fv(const corvane::Program* program, std::string_view name, int count, const float* values)
{
    if (const auto* u = find(program, name))
        glUniform4fv(u->location, count, values);
}

} // namespace orvo
