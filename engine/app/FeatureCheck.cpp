/*
 * Reads the current context's version, extensions, draw-buffer limits and profile into
 * GLCapabilities, then lists the requirements the driver lacks as readable text. Each kFeatures
 * row is met by its core version or by either of its extension names. missingGLFeatures also
 * demands OpenGL 2.1, four draw buffers, four colour attachments and the compatibility profile. An
 * empty list means every requirement is met. queryGLCapabilities needs a current context with GL
 * entry points loaded.
 */
#include "app/FeatureCheck.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstring>

namespace corvane {

namespace {

// 3.1 meets 3.0; 2.1 does not.
bool versionAtLeast(const GLCapabilities& c, int major, int minor)
{
    return c.major > major || (c.major == major && c.minor >= minor);
}

struct Feature {
    const char* extensions[2]; // either one is enough
    // A major of 0 means only the extensions count, as for S3TC.
    int major, minor;          // the core version that includes it (0: none)
};

const Feature kFeatures[] = {
    {{"GL_ARB_draw_buffers", nullptr}, 2, 0},
    {{"GL_ARB_texture_float", nullptr}, 3, 0},
    {{"GL_ARB_geometry_shader4", "GL_EXT_geometry_shader4"}, 3, 2},
    {{"GL_ARB_fragment_shader", nullptr}, 2, 0},
    {{"GL_ARB_vertex_shader", nullptr}, 2, 0},
    {{"GL_ARB_draw_instanced", nullptr}, 3, 1},
    {{"GL_ARB_color_buffer_float", nullptr}, 3, 0},
    {{"GL_EXT_texture_compression_s3tc", nullptr}, 0, 0},
    {{"GL_NV_transform_feedback", "GL_EXT_transform_feedback"}, 3, 0},
    {{"GL_ARB_vertex_array_object", nullptr}, 3, 0},
};

} // namespace

GLCapabilities queryGLCapabilities()
{
    GLCapabilities c;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // "4.6.0 …" gives 4 and 6; a string that does not start with digits leaves both values as they
    // were.
    if (version)
        std::sscanf(version, "%d.%d", &c.major, &c.minor);
    // From 3.0 on, the indexed query is used. glGetStringi is a loaded pointer, so it is checked,
    // and the single space-separated string is the fallback.
    if (versionAtLeast(c, 3, 0) && glGetStringi) {
        GLint n = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &n);
        for (GLint i = 0; i < n; ++i)
            if (const GLubyte* e = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)))
                c.extensions.insert(reinterpret_cast<const char*>(e));
    } else if (const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))) {
        const char* p = list;
        // Runs of spaces are skipped and empty tokens are not inserted; trailing spaces leave p on
        // the terminator, which ends the loop.
        while (*p) {
            while (*p == ' ')
                ++p;
            const char* end = std::strchr(p, ' ');
            if (!end)
                end = p + std::strlen(p);
            if (end > p)
                c.extensions.insert(std::string(p, end));
            p = end;
        }
    }
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &c.maxDrawBuffers);
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &c.maxColorAttachments);
    if (versionAtLeast(c, 3, 2)) {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        // From 3.2 on, either the profile mask bit or the extension counts.
        c.compatibilityProfile = (mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0 ||
                                 c.extensions.count("GL_ARB_compatibility") != 0;
    } else if (versionAtLeast(c, 3, 1)) {
        c.compatibilityProfile = c.extensions.count("GL_ARB_compatibility") != 0;
    } else {
        c.compatibilityProfile = true; // before 3.1 every context has it all
    }
    // Clears any error left by the limit or profile queries.
    glGetError(); // queries a driver does not know must not linger
    return c;
}

std::vector<std::string> missingGLFeatures(const GLCapabilities& caps)
{
    std::vector<std::string> missing;
    if (!versionAtLeast(caps, 2, 1))
        missing.push_back("OpenGL 2.1 (the driver offers " + std::to_string(caps.major) + "." +
                          std::to_string(caps.minor) + ")");
    for (const Feature& f : kFeatures) {
        // GL 3.1 alone meets draw_instanced but not the geometry shader row (3.2) unless one of
        // its two extensions is present.
        bool have = f.major > 0 && versionAtLeast(caps, f.major, f.minor);
        for (const char* e : f.extensions)
            have = have || (e && caps.extensions.count(e));
        if (have)
            continue;
        // For example: "GL_ARB_geometry_shader4 or GL_EXT_geometry_shader4 (or OpenGL 3.2)".
        std::string name = f.extensions[0];
        if (f.extensions[1])
            name += std::string(" or ") + f.extensions[1];
        if (f.major > 0)
            name += " (or OpenGL " + std::to_string(f.major) + "." + std::to_string(f.minor) + ")";
        missing.push_back(name);
    }
    if (caps.maxDrawBuffers < 4)
        missing.push_back("4 draw buffers (the driver offers " + std::to_string(caps.maxDrawBuffers) + ")");
    if (caps.maxColorAttachments < 4)
        missing.push_back("4 colour attachments (the driver offers " + std::to_string(caps.maxColorAttachments) + ")");
    if (!caps.compatibilityProfile)
        missing.push_back("the compatibility profile (GL_ARB_compatibility)");
    return missing;
}

} // namespace corvane
