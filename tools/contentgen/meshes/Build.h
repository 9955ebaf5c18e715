#pragma once

// Helpers the primitive builders share (not part of the toolkit's API).

#include "meshes/Mesh.h"

namespace contentgen::meshes::build {

// Adds the triangle a-b-c, or a-c-b, whichever faces the way its vertices'
// normals point (builders set the normals they mean first).
void orientedTriangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c);
// Two oriented triangles a-b-c and a-c-d.
void orientedQuad(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
// A vertex with position, normal and texture coordinates.
uint32_t vertex(Mesh& mesh, const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv);
// Twice the signed area of a contour (positive when counter-clockwise).
float signedArea2(const Contour& contour);
// The contour without repeated consecutive points (nor a last point
// repeating the first).
Contour withoutRepeats(const Contour& contour);
// Turns an outline's contours so that the filled region (by the odd rule)
// lies on the left of each: outer contours counter-clockwise, holes
// clockwise. Drops contours of fewer than three points.
Outline oriented(const Outline& outline);

// The outward normals at both ends of each edge j (from point j to j + 1)
// of a closed contour whose region lies on its left: the edge's own normal
// where the contour turns by more than `creaseDegrees` at that end, the
// mean of both edges' normals where it turns less.
struct EdgeNormals {
    glm::vec2 start, end;
};
std::vector<EdgeNormals> edgeNormals(const Contour& contour, float creaseDegrees);

} // namespace contentgen::meshes::build
