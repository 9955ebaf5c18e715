#pragma once

#include "core/Object.h"

#include <GL/glew.h>

namespace corvane {

// Placeholder until the render-state cache lands: resetState puts back the
// bindings a frame starts from.
class Device : public Object {
public:
    void resetState()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glUseProgram(0);
    }
};

} // namespace corvane
