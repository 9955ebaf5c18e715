#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "effects/TubeGeometry.h"
#include "gpu/Mesh.h"

#include <string>

namespace orvo {

// A flat ribbon in the plane y = 0 drawn by a turtle that follows a
// command string. Each command moves the pen by stepLength:
//   'l', 'r', 'u', 'd'   a straight step along -x, +x, +z, -z
//   'C' a b              a diagonal step, one step along a and one along b
//   'c' a b              a quarter circle of radius stepLength from the
//                        pen, first along a then along b, in 8 samples
//   'm'                  the previous move again, stretching the newest
//                        cross-section instead of adding one
// Where the direction changes the ribbon's edges are mitred. v is the
// distance travelled, so a shader can reveal the road up to a length.
// Other characters are ignored, and so is a 'C' or 'c' that is not
// followed by two of 'l', 'r', 'u', 'd' (the characters after it are read
// as commands of their own).
class Road : public corvane::Object {
public:
    float stepLength = 1.0f;
    float halfWidth = 1.0f;
    std::string commands;

    // A new mesh holding the ribbon in a static vertex buffer of
    // vertexCapacity() vertices, drawn as one quad strip of the vertices
    // written (none when the buffer cannot be mapped). Needs the GL
    // context.
    corvane::Ref<corvane::Mesh> build() const;

    // Vertices the command string can produce at most: 2 for the start,
    // 2 per 'C', 'l', 'r', 'u', 'd' and 16 per 'c'.
    int vertexCapacity() const;
    // Runs the commands and writes the ribbon as a quad strip, two
    // vertices (left, right) per cross-section; out has room for
    // vertexCapacity() vertices and is only written. Returns the count.
    int writeVertices(SurfaceVertex* out) const;
};

} // namespace orvo
