#pragma once

#include <set>
#include <string>
#include <vector>

namespace corvane {

// What the driver offers, as far as the renderer cares.
struct GLCapabilities {
    int major = 0;
    int minor = 0;
    std::set<std::string> extensions;
    int maxDrawBuffers = 0;
    int maxColorAttachments = 0;
    bool compatibilityProfile = false; // fixed-function and immediate mode available
};

// Reads the capabilities of the current GL context.
GLCapabilities queryGLCapabilities();

// The features the renderer needs that are missing, each named for the
// user ("GL_ARB_geometry_shader4 (or OpenGL 3.2)"); empty when the driver
// has them all. A feature counts as present when its extension is listed
// or the GL version includes it.
std::vector<std::string> missingGLFeatures(const GLCapabilities& caps);

} // namespace corvane
