/*
 * Checks the shell's input translation and the GL feature check against hand-written tables.
 * translateKey maps an SDL key plus a modifier mask to an integer code, and translateMouseButton
 * maps SDL buttons to small integers. missingGLFeatures returns one readable line for each
 * requirement the given capabilities fail, in a fixed order. Each table row is checked on its own,
 * so a failure names the row that broke.
 */
#include "app/FeatureCheck.h"
#include "app/KeyCodes.h"

#include <gtest/gtest.h>

#include <SDL_mouse.h>

using namespace corvane;

// Each row gives a key, a modifier mask and the expected code. The rows show that Shift and Caps
// Lock cancel each other on letters, that Ctrl+a yields 1, and that keypad 5 gives a digit only
// with Num Lock.
TEST(KeyCodes, TranslationTable)
{
    struct Case {
        SDL_Keycode sym;
        uint16_t mod;
        int32_t code;
    } cases[] = {
        {SDLK_UP, 0, 273}, {SDLK_DOWN, 0, 274}, {SDLK_RIGHT, 0, 275}, {SDLK_LEFT, 0, 276},
        {SDLK_INSERT, 0, 277}, {SDLK_HOME, 0, 278}, {SDLK_END, 0, 279}, {SDLK_PAGEUP, 0, 280},
        {SDLK_PAGEDOWN, 0, 281}, {SDLK_DELETE, 0, 127},
        {SDLK_RSHIFT, KMOD_RSHIFT, 303}, {SDLK_LSHIFT, KMOD_LSHIFT, 304},
        {SDLK_RCTRL, KMOD_RCTRL, 305}, {SDLK_LCTRL, KMOD_LCTRL, 306},
        {SDLK_LALT, KMOD_LALT, 0}, {SDLK_RALT, KMOD_RALT, 0}, // Alt keys give nothing
        {SDLK_ESCAPE, 0, 27}, {SDLK_RETURN, 0, 13}, {SDLK_SPACE, 0, 32},
        {SDLK_a, 0, 'a'}, {SDLK_a, KMOD_LSHIFT, 'A'}, {SDLK_a, KMOD_CAPS, 'A'},
        {SDLK_a, KMOD_CAPS | KMOD_RSHIFT, 'a'}, {SDLK_1, 0, '1'}, {SDLK_1, KMOD_LSHIFT, '!'},
        {SDLK_SLASH, KMOD_LSHIFT, '?'}, {SDLK_a, KMOD_LCTRL, 1}, {SDLK_a, KMOD_LALT, 0},
        {SDLK_F1, 0, 0}, {SDLK_KP_5, KMOD_NUM, '5'}, {SDLK_KP_5, 0, 0},
        {0xF8 /* ø on a Norwegian layout */, 0, 0xF8},
    };
    // The streamed key and modifiers identify a failing row, since several rows share the same
    // key.
    for (const Case& c : cases)
        EXPECT_EQ(translateKey(c.sym, c.mod), c.code) << "key " << c.sym << " modifiers " << c.mod;
}

// Left, right and middle map to 1, 2 and 3, and X1 maps to 0.
TEST(KeyCodes, MouseButtons)
{
    EXPECT_EQ(translateMouseButton(SDL_BUTTON_LEFT), 1);
    EXPECT_EQ(translateMouseButton(SDL_BUTTON_RIGHT), 2);
    EXPECT_EQ(translateMouseButton(SDL_BUTTON_MIDDLE), 3);
    EXPECT_EQ(translateMouseButton(SDL_BUTTON_X1), 0);
}

namespace {

// Builds capabilities with the given version and everything else the check looks at: eight draw
// buffers and attachments, the compatibility profile and S3TC. Each case then changes one field
// from this base.
GLCapabilities allOf(int major, int minor)
{
    GLCapabilities c;
    c.major = major;
    c.minor = minor;
    c.maxDrawBuffers = 8;
    c.maxColorAttachments = 8;
    c.compatibilityProfile = true;
    c.extensions = {"GL_EXT_texture_compression_s3tc"};
    return c;
}

} // namespace

// Expected lists compare as whole vectors, so the order of the messages matters as well as their
// text.
TEST(FeatureCheck, DecidesFromVersionAndExtensions)
{
    struct Case {
        const char* what;
        GLCapabilities caps;
        std::vector<std::string> missing;
    };
    GLCapabilities gl21 = allOf(2, 1);
    // gl21All adds each extension that stands in for a later-version feature, so a 2.1 driver
    // passes on extensions alone.
    GLCapabilities gl21All = gl21;
    gl21All.extensions = {"GL_ARB_texture_float", "GL_EXT_geometry_shader4", "GL_ARB_draw_instanced",
                          "GL_ARB_color_buffer_float", "GL_EXT_texture_compression_s3tc", "GL_NV_transform_feedback",
                          "GL_ARB_vertex_array_object"};
    GLCapabilities noS3tc = allOf(4, 5);
    noS3tc.extensions.clear();
    GLCapabilities core = allOf(4, 5);
    core.compatibilityProfile = false;
    // gl20 carries every extension, so the only complaint left is the 2.1 version floor.
    GLCapabilities gl20 = allOf(2, 0);
    gl20.extensions = gl21All.extensions;
    // Two draw buffers fall below the minimum of four that the message names.
    GLCapabilities fewBuffers = allOf(3, 3);
    fewBuffers.maxDrawBuffers = 2;

    std::vector<Case> cases = {
        {"Mesa's 4.5 compatibility", allOf(4, 5), {}},
        {"3.2 has geometry shaders", allOf(3, 2), {}},
        {"2.1 with every extension", gl21All, {}},
        {"3.1 lacks geometry shaders", allOf(3, 1), {"GL_ARB_geometry_shader4 or GL_EXT_geometry_shader4 (or OpenGL 3.2)"}},
        {"plain 2.1",
         gl21,
         {"GL_ARB_texture_float (or OpenGL 3.0)", "GL_ARB_geometry_shader4 or GL_EXT_geometry_shader4 (or OpenGL 3.2)",
          "GL_ARB_draw_instanced (or OpenGL 3.1)", "GL_ARB_color_buffer_float (or OpenGL 3.0)",
          "GL_NV_transform_feedback or GL_EXT_transform_feedback (or OpenGL 3.0)",
          "GL_ARB_vertex_array_object (or OpenGL 3.0)"}},
        {"no S3TC", noS3tc, {"GL_EXT_texture_compression_s3tc"}},
        {"core profile", core, {"the compatibility profile (GL_ARB_compatibility)"}},
        {"2.0 is too old", gl20, {"OpenGL 2.1 (the driver offers 2.0)"}},
        {"two draw buffers", fewBuffers, {"4 draw buffers (the driver offers 2)"}},
    };
    // The streamed case name labels any failure.
    for (const Case& c : cases)
        EXPECT_EQ(missingGLFeatures(c.caps), c.missing) << c.what;
}
