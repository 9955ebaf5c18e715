#pragma once

#include "timeline/Part.h"

#include <GL/glew.h>

namespace orvo::test {

// A timeline part that clears the whole screen to one colour: a scene
// whose every frame is known, for tests of the frame loop.
class FillPart : public Part {
public:
    FillPart(float r, float g, float b) : r_(r), g_(g), b_(b) {}
    bool init() override { return true; }
    void release() override {}
    void update(float) override {}
    void render(corvane::Ref<corvane::Device>&, float) override
    {
        glClearColor(r_, g_, b_, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

private:
    float r_, g_, b_;
};

} // namespace orvo::test
