#include "renderer/ScreenQuad.h"

#include <GL/glew.h>

namespace orvo {

const corvane::Matrix4& unitOrtho()
{
    static const corvane::Matrix4 matrix(2.0f, 0.0f, 0.0f, -1.0f,
                                         0.0f, 2.0f, 0.0f, -1.0f,
                                         0.0f, 0.0f, -1.0f, 0.0f,
                                         0.0f, 0.0f, 0.0f, 1.0f);
    return matrix;
}

namespace {

// The four corners in the order both quads use: counter-clockwise from the
// top right, so that the quad is front-facing.
constexpr float kCorners[4][2] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};

} // namespace

void drawUnitQuad()
{
    glBegin(GL_QUADS);
    for (const auto& c : kCorners) {
        glTexCoord2f(c[0], c[1]);
        glVertex2f(c[0], c[1]);
    }
    glEnd();
}

void drawClipSpaceQuad()
{
    glBegin(GL_QUADS);
    for (const auto& c : kCorners) {
        glTexCoord2f(c[0], c[1]);
        glVertex2f(c[0] * 2.0f - 1.0f, c[1] * 2.0f - 1.0f);
    }
    glEnd();
}

} // namespace orvo
