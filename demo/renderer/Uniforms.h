#pragma once

#include "gpu/Program.h"

#include <string_view>

namespace orvo {

// Set a uniform of the program in use, when the program has it; a program
// without the uniform, a program that is not the one in use, or no program
// is left alone. The lookup allocates nothing.
void setUniform1f(const corvane::Program* program, std::string_view name, float x);
void setUniform2f(const corvane::Program* program, std::string_view name, float x, float y);
void setUniform3f(const corvane::Program* program, std::string_view name, float x, float y, float z);
void setUniform4f(const corvane::Program* program, std::string_view name, float x, float y, float z, float w);
// count vec3 or vec4 values from consecutive floats.
void setUniform3fv(const corvane::Program* program, std::string_view name, int count, const float* values);
void setUniform4fv(const corvane::Program* program, std::string_view name, int count, const float* values);

} // namespace orvo
