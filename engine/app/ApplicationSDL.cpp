/*
 * Runs the application on SDL 2: run calls setup, then create, then loops handling one event and
 * drawing one frame per turn while a window exists. create opens the window and GL context, loads
 * GL entry points with GLEW, checks driver features and calls load, reporting any failure. Closing
 * by the user, by quit's own event or by SDL_QUIT goes through destroyWindow. It calls shutdown
 * while the context is current, frees the context and window, and sets quitMessage_ so the next
 * pumpMessage ends the loop. dispatch ignores events until currentApplication is set.
 */
#include "app/ApplicationSDL.h"

#include "app/FeatureCheck.h"
#include "app/KeyCodes.h"
#include "app/VideoInit.h"
#include "core/LeakCheckDriverPin.h"

#include <GL/glew.h>

#include <string>

namespace corvane {

ApplicationSDL::ApplicationSDL() = default;

ApplicationSDL::~ApplicationSDL()
{
    // A window left over from a failed start-up goes without shutdown: the
    // program part of the object no longer exists here.
    releaseContext();
    if (window_)
        SDL_DestroyWindow(window_);
    window_ = nullptr;
    // Only a video subsystem that was started successfully is shut down.
    if (videoStarted_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool ApplicationSDL::run()
{
    if (!setup())
        return false;
    if (!create())
        return false;
    // pumpMessage returns true even when no event is waiting, so frames are drawn continuously,
    // not only on events.
    while (pumpMessage()) {
        if (window_) {
            frame();
            present();
        }
    }
    return true;
}

bool ApplicationSDL::create()
{
    if (!createWindow())
        return false;

    // GLEW then looks up entry points even where the extension string does not advertise them.
    glewExperimental = GL_TRUE;
    GLenum err = glewInit();
    glGetError(); // glewInit may leave an error behind on core-less contexts
#ifdef GLEW_ERROR_NO_GLX_DISPLAY
    if (err == GLEW_ERROR_NO_GLX_DISPLAY)
        err = GLEW_OK; // an EGL context: the GL entry points are loaded all the same
#endif
    if (err != GLEW_OK) {
        reportFailure(std::string("cannot load the OpenGL entry points: ") +
                      reinterpret_cast<const char*>(glewGetErrorString(err)));
        return false;
    }

    // If these checks fail, the window stays open without shutdown; the destructor frees it.
    std::vector<std::string> missing = missingGLFeatures(queryGLCapabilities());
    if (!missing.empty()) {
        std::string list;
        for (const std::string& m : missing)
            list += (list.empty() ? "" : ", ") + m;
        reportFailure("the graphics driver lacks " + list + " (it offers OpenGL " +
                      reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " +
                      reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ")");
        return false;
    }

    // By now settings.samples holds the count the context was actually created with.
    if (settings.samples > 1)
        glEnable(GL_MULTISAMPLE);
    SDL_GL_SetSwapInterval(settings.verticalSync ? 1 : 0);

    if (load())
        return true;
    // unload runs through destroyWindow even when load failed partway, and quitMessage_ ends the
    // loop.
    if (window_) {
        SDL_ShowCursor(SDL_ENABLE);
        destroyWindow();
    }
    return false;
}

bool ApplicationSDL::createWindow()
{
    if (!initVideoSubsystem()) {
        reportFailure(std::string("cannot open a window: ") + SDL_GetError());
        return false;
    }
    videoStarted_ = true;
    if (!closeEvent_)
        closeEvent_ = SDL_RegisterEvents(1);

    // Asking for 1280×720 when the closest mode is 1280×800 falls back to a 1280×720 window.
    if (settings.fullscreen) {
        // Only an exact size counts; otherwise a window of the same size.
        SDL_DisplayMode want{}, got{};
        want.w = settings.width;
        want.h = settings.height;
        if (!SDL_GetClosestDisplayMode(0, &want, &got) || got.w != settings.width || got.h != settings.height)
            settings.fullscreen = false;
    }
    if (settings.fullscreen)
        SDL_ShowCursor(SDL_DISABLE);

    // Lower the sample count step by step until a context can be made.
    int samples = settings.samples > 1 ? settings.samples : 1;
    for (;; --samples) {
        if (createContext(samples))
            break;
        if (samples <= 1) {
            reportFailure(std::string("cannot create an OpenGL window and context: ") + SDL_GetError());
            return false;
        }
    }
    settings.samples = samples;

    SDL_ShowWindow(window_);
    SDL_ShowCursor(SDL_DISABLE);
    // Set before onResize so that dispatch accepts events from here on.
    currentApplication = this;
    int w = 0, h = 0;
    // The drawable size is in pixels and can differ from the window size, so onResize gets the
    // pixel size.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    onResize(w, h);
    if (settings.fullscreen)
        SDL_Delay(2000); // let the display settle into the new mode
    return true;
}

bool ApplicationSDL::createContext(int samples)
{
    // colorBits 16 gives 5/6/5 with no alpha, 24 gives 8/8/8 with no alpha, and 32 adds 8 alpha
    // bits.
    const bool deep = settings.colorBits >= 24;
    // The reset keeps a previous attempt's attributes from carrying over.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, deep ? 8 : 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, deep ? 8 : 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, deep ? 8 : 5);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, settings.colorBits == 32 ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, settings.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, settings.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);

    // The window stays hidden until a context exists; createWindow shows it.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (settings.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN;
    } else {
        if (settings.resizable)
            flags |= SDL_WINDOW_RESIZABLE;
        if (settings.alwaysOnTop)
            flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    }
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               settings.width, settings.height, flags);
    if (!window_ && settings.fullscreen) {
        settings.fullscreen = false; // a refused mode falls back to a window
        SDL_ShowCursor(SDL_ENABLE);
        // fullscreen is now false, so this retry happens at most once.
        return createContext(samples);
    }
    if (!window_)
        return false;
    glContext_ = SDL_GL_CreateContext(window_);
    if (!glContext_ || SDL_GL_MakeCurrent(window_, glContext_) != 0) {
        // The half-made window is destroyed so that the next sample count starts fresh.
        releaseContext();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    pinGraphicsDriverForLeakCheck();
    return true;
}

void ApplicationSDL::releaseContext()
{
    if (!glContext_)
        return;
    // The context is made non-current before it is deleted.
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(glContext_);
    glContext_ = nullptr;
}

void ApplicationSDL::destroyWindow()
{
    if (!window_)
        return;
    shutdown();
    releaseContext();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    quitMessage_ = true;
}

void ApplicationSDL::shutdown() { unload(); }

bool ApplicationSDL::pumpMessage()
{
    // The loop ends only once the quit flag is set and the window is gone.
    if (quitMessage_ && !window_)
        return false;
    SDL_Event event;
    if (SDL_PollEvent(&event))
        dispatch(event);
    return true;
}

void ApplicationSDL::present()
{
    if (window_ && glContext_)
        SDL_GL_SwapWindow(window_);
}

void ApplicationSDL::quit()
{
    if (!window_)
        return;
    // Only the type is set; dispatch reacts to it as a close.
    SDL_Event event{};
    event.type = closeEvent_;
    SDL_PushEvent(&event);
}

void ApplicationSDL::dispatch(const SDL_Event& event)
{
    if (!currentApplication)
        return;
    if (event.type == closeEvent_ || event.type == SDL_QUIT) {
        destroyWindow();
        return;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: destroyWindow(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: onResize(event.window.data1, event.window.data2); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: onFocusGained(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: onFocusLost(); break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
        // The repeat argument is always 1, whatever SDL reports.
        onKeyDown(translateKey(event.key.keysym.sym, event.key.keysym.mod), 1);
        break;
    case SDL_KEYUP:
        onKeyUp(translateKey(event.key.keysym.sym, event.key.keysym.mod), 1);
        break;
    case SDL_MOUSEMOTION:
        onMouseMove(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Zero means the button has no mapping, and the event is dropped.
        if (int32_t b = translateMouseButton(event.button.button))
            onMouseDown(event.button.x, event.button.y, b);
        break;
    case SDL_MOUSEBUTTONUP:
        if (int32_t b = translateMouseButton(event.button.button))
            onMouseUp(event.button.x, event.button.y, b);
        break;
    case SDL_MOUSEWHEEL: {
        // The pointer's screen position relative to the window's outer corner.
        int gx = 0, gy = 0, wx = 0, wy = 0, top = 0, left = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        if (window_) {
            SDL_GetWindowPosition(window_, &wx, &wy);
            SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr);
        }
        int32_t delta = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        onMouseDown(gx - (wx - left), gy - (wy - top), delta > 0 ? MouseWheelAway : MouseWheelToward);
        break;
    }
    default: break;
    }
}

} // namespace corvane
