#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// The display settings the setup dialog edits and window creation reads.
struct ApplicationSettings {
    std::string title = "Orvo / Brisklab";
    int32_t width = 1024;      // also the size of the render targets
    int32_t height = 768;
    int32_t colorBits = 32;
    int32_t depthBits = 24;
    int32_t stencilBits = 8;
    int32_t samples = 1;       // multisample count
    bool fullscreen = false;
    bool verticalSync = false;
    bool alwaysOnTop = false;  // windowed mode only
    bool resizable = false;    // windowed mode only
};

} // namespace corvane
