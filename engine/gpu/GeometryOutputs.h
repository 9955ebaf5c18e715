#pragma once

#include <cstdint>
#include <string_view>

namespace corvane {

// How many output components a geometry shader writes per emitted vertex,
// counted from its GLSL text (includes expanded): every global "out"
// variable or "out" block member by its type (float 1, vec3 3, mat4 16,
// arrays times their length), plus gl_Position and each other built-in
// output the text names (gl_FrontColor 4, gl_TexCoord 4 per unit used, ...).
// GL limits the product of this and max_vertices
// (GL_MAX_GEOMETRY_TOTAL_OUTPUT_COMPONENTS); the count errs on the high
// side where the text leaves doubt, never the low one.
int32_t geometryOutputComponents(std::string_view source);

// The most vertices a geometry shader with that many output components per
// vertex may declare under both GL limits, and no more than it asks for;
// at least 1.
int32_t allowedGeometryVertices(int32_t requested, int32_t components, int32_t maxOutputVertices,
                                int32_t maxTotalComponents);

} // namespace corvane
