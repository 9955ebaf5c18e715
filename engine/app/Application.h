#pragma once

#include "app/ApplicationSettings.h"

#include <string>

namespace corvane {

// The application: the whole run of a program, from the setup dialog to
// teardown. Exactly one exists, created and deleted by the entry point.
// ApplicationSDL supplies the window, context and event loop; the program
// derives from ApplicationAdapter and fills in setup, load, unload, frame.
class Application {
public:
    Application() = default;
    virtual ~Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The whole run: setup, create, then one event and one frame per turn.
    virtual bool run() = 0;
    // Window, GL context, GL entry points, feature check, swap interval,
    // keyboard, then load.
    virtual bool create() = 0;
    // Called while the window is being destroyed: unload, then free the
    // keyboard state.
    virtual void shutdown() = 0;
    // Handles at most one event; false once the quit message is seen.
    virtual bool pumpMessage() = 0;
    virtual void present() = 0;
    // Asks the window to close.
    virtual void quit() = 0;
    virtual void* windowHandle() = 0;

    virtual bool setup() = 0;
    virtual bool load() = 0;
    virtual void unload() = 0;
    virtual void frame() = 0;

    virtual void onMouseMove(int32_t x, int32_t y) = 0;
    virtual void onMouseDown(int32_t x, int32_t y, int32_t button) = 0;
    virtual void onMouseUp(int32_t x, int32_t y, int32_t button) = 0;
    virtual void onKeyDown(int32_t key, int32_t repeat) = 0;
    virtual void onKeyUp(int32_t key, int32_t repeat) = 0;
    virtual void onFocusGained() = 0;
    virtual void onFocusLost() = 0;
    virtual void onResize(int32_t width, int32_t height) = 0;

    ApplicationSettings settings;

    // Start-up failures are reported, not swallowed: one line on standard
    // error, and the process exit code becomes non-zero.
    void reportFailure(const std::string& what);
    // For a failure whose line has been printed already (by the part or
    // loader that met it): only the exit code becomes non-zero.
    void markFailed() { exitCode_ = 1; }
    int exitCode() const { return exitCode_; }

private:
    int exitCode_ = 0;
};

// The application from the creation of its window on.
extern Application* currentApplication;

} // namespace corvane
