#pragma once

#include "app/Application.h"

#include <SDL.h>

namespace corvane {

// The window, the OpenGL compatibility context and the event loop, on SDL 2.
// Events become the application's input operations; closing the window (by
// the user, by quit or by the system) destroys it, which runs shutdown while
// the context is still current, and then ends run.
class ApplicationSDL : public Application {
public:
    ApplicationSDL();
    ~ApplicationSDL() override;

    bool run() override;
    bool create() override;
    void shutdown() override;
    bool pumpMessage() override;
    void present() override;
    void quit() override;
    void* windowHandle() override { return window_; }

    SDL_Window* window() const { return window_; }
    bool hasGLContext() const { return glContext_ != nullptr; }

protected:
    // Handles one event as the window procedure would.
    void dispatch(const SDL_Event& event);

private:
    bool createWindow();
    bool createContext(int samples);
    void destroyWindow();
    void releaseContext();

    SDL_Window* window_ = nullptr;
    SDL_GLContext glContext_ = nullptr;
    uint32_t closeEvent_ = 0;     // our own event type: a close request
    bool quitMessage_ = false;    // posted when the window is destroyed
    bool videoStarted_ = false;
};

} // namespace corvane
