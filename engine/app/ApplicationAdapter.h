#pragma once

#include "app/ApplicationSDL.h"

namespace corvane {

// Empty input and focus handlers, so that a program overrides only what
// it uses.
class ApplicationAdapter : public ApplicationSDL {
public:
    void onMouseMove(int32_t, int32_t) override {}
    void onMouseDown(int32_t, int32_t, int32_t) override {}
    void onMouseUp(int32_t, int32_t, int32_t) override {}
    void onKeyDown(int32_t, int32_t) override {}
    void onKeyUp(int32_t, int32_t) override {}
    void onFocusGained() override {}
    void onFocusLost() override {}
    void onResize(int32_t, int32_t) override {}
};

} // namespace corvane
