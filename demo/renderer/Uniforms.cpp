#include "renderer/Uniforms.h"

namespace orvo {

namespace {

const corvane::ShaderVariable* find(const corvane::Program* program, std::string_view name)
{
    return program ? program->findUniform(name) : nullptr;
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
