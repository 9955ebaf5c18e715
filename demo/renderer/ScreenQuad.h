#pragma once

#include "core/Matrix4.h"

namespace orvo {

// glOrtho(0, 1, 0, 1, -1, 1): maps x and y from [0, 1] to [-1, 1].
const corvane::Matrix4& unitOrtho();

// One GL_QUADS quad with texture coordinates equal to its corners (1, 1),
// (0, 1), (0, 0), (1, 0); drawn with unitOrtho and the identity it covers
// the whole target.
void drawUnitQuad();

// One GL_QUADS quad whose vertices are already in clip space: texture (1, 1)
// at (1, 1), (0, 1) at (-1, 1), (0, 0) at (-1, -1), (1, 0) at (1, -1). It
// covers the target whatever matrices are loaded, for programs that pass
// the vertex through.
void drawClipSpaceQuad();

} // namespace orvo
