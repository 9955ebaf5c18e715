#pragma once

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>

namespace orvo::test {

// A hidden SDL window with a current OpenGL compatibility context and GLEW
// initialised: the context the GL tests run on (llvmpipe under Xvfb in CI).
class GLTestContext {
public:
    GLTestContext(int width = 256, int height = 256);
    ~GLTestContext();
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    bool ok() const { return context_ != nullptr; }
    const char* error() const { return error_; }
    SDL_Window* window() const { return window_; }
    void swap() { SDL_GL_SwapWindow(window_); }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    const char* error_ = "";
};

// Fixture: one context per test; a test fails (rather than skips) when no
// context can be made, since CI always has Xvfb and llvmpipe.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    GLTestContext* gl = nullptr;
};

} // namespace orvo::test
