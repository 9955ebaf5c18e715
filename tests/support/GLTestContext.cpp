/*
 * Creates a hidden SDL window with a double-buffered OpenGL context that has 24-bit depth and
 * 8-bit stencil, makes it current and initialises GLEW. When any step fails it keeps SDL's or
 * GLEW's error text and ok() stays false. GLTest makes one such context per test and deletes it in
 * TearDown.
 */
#include "support/GLTestContext.h"

#include "app/VideoInit.h"
#include "core/LeakCheckDriverPin.h"

namespace orvo::test {


GLTestContext::GLTestContext(int width, int height)
{
    if (!corvane::initVideoSubsystem()) {
        error_ = SDL_GetError();
        return;
    }
    // SDL applies these attributes only to windows and contexts created afterwards, so they come
    // first.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window_ = SDL_CreateWindow("orvo test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                               height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
        error_ = SDL_GetError();
        return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error_ = SDL_GetError();
        return;
    }
    SDL_GL_MakeCurrent(window_, context_);
    corvane::pinGraphicsDriverForLeakCheck();
    // Makes GLEW try to load every entry point the driver exports, not only those of the
    // extensions the driver lists.
    glewExperimental = GL_TRUE;
    GLenum err = glewInit();
    glGetError(); // glewInit may leave GL_INVALID_ENUM behind
    // On failure the context is deleted and set to null, and that is what makes ok() report false.
    // The window is left for the destructor.
    if (err != GLEW_OK) {
        error_ = reinterpret_cast<const char*>(glewGetErrorString(err));
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
}

GLTestContext::~GLTestContext()
{
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GLTest::SetUp()
{
    gl = new GLTestContext();
    ASSERT_TRUE(gl->ok()) << "no GL context: " << gl->error();
}

void GLTest::TearDown()
{
    delete gl;
    gl = nullptr;
}

} // namespace orvo::test
