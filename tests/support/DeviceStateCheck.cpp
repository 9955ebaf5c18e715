/*
 * Compares live GL state with what a corvane Device records and collects one line of text per
 * mismatch. Each check function queries one group of GL state and converts the device's value to
 * its GL form (toGL, clampValue, textureBindingQuery). It then passes both values to Checker,
 * which records only the ones that differ. The only GL state changed is the active texture unit,
 * which is restored afterwards.
 */
#include "support/DeviceStateCheck.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>

namespace orvo::test {

using namespace corvane;

namespace {

// Collects mismatch lines; integer, enabled and real query GL themselves before comparing.
class Checker {
public:
    void integer(const char* what, GLenum pname, int64_t expected)
    {
        GLint value = 0;
        glGetIntegerv(pname, &value);
        compare(what, value, expected);
    }

    void enabled(const char* what, GLenum capability, bool expected)
    {
        compare(what, glIsEnabled(capability) == GL_TRUE, expected);
    }

    void real(const char* what, GLenum pname, float expected)
    {
        GLfloat value = 0.0f;
        glGetFloatv(pname, &value);
        // Floats match within 1e-4, so a GL value of 1.00005 passes against an expected 1.0.
        if (std::fabs(value - expected) > 1e-4f)
            add(what, value, expected);
    }

    // Used for bools and stencil masks, where both sides must already have the same type.
    template <class T>
    void compare(const char* what, T gl, T device)
    {
        if (gl != device)
            add(what, static_cast<double>(gl), static_cast<double>(device));
    }

    // Lets a GLint query be checked against a device value held in a wider 64-bit integer.
    void compare(const char* what, GLint gl, int64_t device)
    {
        if (gl != device)
            add(what, gl, static_cast<double>(device));
    }

    std::vector<std::string> lines;

private:
    void add(const std::string& what, double gl, double device)
    {
        char text[160];
        // Each value is printed as hex of its integer part and as %g; lines longer than 159
        // characters are truncated.
        std::snprintf(text, sizeof text, "%s: GL has %#llx (%g), the device %#llx (%g)",
                      what.c_str(), static_cast<long long>(gl), gl,
                      static_cast<long long>(device), device);
        lines.push_back(text);
    }
};

// Gives the GL value a device clamp flag should read back as: GL_TRUE for vertex colour,
// GL_FIXED_ONLY for fragment and read colour when on, and GL_FALSE when off.
GLenum clampValue(bool clamp, bool vertex)
{
    if (!clamp)
        return GL_FALSE;
    return vertex ? GL_TRUE : GL_FIXED_ONLY;
}

void checkBlend(Checker& c, const BlendState& b)
{
    c.enabled("GL_BLEND", GL_BLEND, b.enabled);
    // Alpha factors (Zero, not Zero) are given to GL as glBlendFunc, so
    // alpha follows the colour factors.
    const bool alphaFollows = b.srcAlpha == BlendFactor::Zero && b.dstAlpha != BlendFactor::Zero;
    c.integer("GL_BLEND_SRC_RGB", GL_BLEND_SRC_RGB, toGL(b.srcColor));
    c.integer("GL_BLEND_DST_RGB", GL_BLEND_DST_RGB, toGL(b.dstColor));
    c.integer("GL_BLEND_SRC_ALPHA", GL_BLEND_SRC_ALPHA, toGL(alphaFollows ? b.srcColor : b.srcAlpha));
    c.integer("GL_BLEND_DST_ALPHA", GL_BLEND_DST_ALPHA, toGL(alphaFollows ? b.dstColor : b.dstAlpha));
    // The device holds one equation, so both the RGB and alpha equations are expected to equal it.
    c.integer("GL_BLEND_EQUATION_RGB", GL_BLEND_EQUATION_RGB, toGL(b.equation));
    c.integer("GL_BLEND_EQUATION_ALPHA", GL_BLEND_EQUATION_ALPHA, toGL(b.equation));
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const char* names[4] = {"GL_COLOR_WRITEMASK red", "GL_COLOR_WRITEMASK green",
                            "GL_COLOR_WRITEMASK blue", "GL_COLOR_WRITEMASK alpha"};
    for (int i = 0; i < 4; ++i)
        c.compare(names[i], mask[i] == GL_TRUE, b.colorMask[i]);
}

void checkDepthStencil(Checker& c, const DepthStencilState& d)
{
    c.enabled("GL_DEPTH_TEST", GL_DEPTH_TEST, d.depthTest);
    c.integer("GL_DEPTH_FUNC", GL_DEPTH_FUNC, toGL(d.depthFunc));
    GLboolean write = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
    c.compare("GL_DEPTH_WRITEMASK", write == GL_TRUE, d.depthWrite);
    c.enabled("GL_DEPTH_CLAMP", GL_DEPTH_CLAMP, d.depthClamp);
    c.enabled("GL_STENCIL_TEST", GL_STENCIL_TEST, d.stencilTest);
    c.integer("GL_STENCIL_FAIL", GL_STENCIL_FAIL, toGL(d.stencilFail));
    c.integer("GL_STENCIL_PASS_DEPTH_FAIL", GL_STENCIL_PASS_DEPTH_FAIL, toGL(d.depthFail));
    c.integer("GL_STENCIL_PASS_DEPTH_PASS", GL_STENCIL_PASS_DEPTH_PASS, toGL(d.depthPass));
    c.integer("GL_STENCIL_FUNC", GL_STENCIL_FUNC, toGL(d.stencilFunc));
    c.integer("GL_STENCIL_REF", GL_STENCIL_REF, d.stencilRef);
    // Compare the bits the stencil buffer has; glGetIntegerv clamps a mask
    // beyond the largest GLint, so at most the low 31 bits read back.
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    // With 8 stencil bits, kept is 0xFF, so a device mask of 0xFFFFFFFF is compared as 0xFF. Zero,
    // or 31 or more bits, compares the low 31 bits.
    const uint32_t kept = bits > 0 && bits < 31 ? (1u << bits) - 1u : 0x7FFFFFFFu;
    GLint writeMask = 0, value = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
    c.compare("GL_STENCIL_WRITEMASK", static_cast<uint32_t>(writeMask) & kept, d.stencilMask & kept);
    c.compare("GL_STENCIL_VALUE_MASK", static_cast<uint32_t>(value) & kept, d.stencilMask & kept);
}

void checkRaster(Checker& c, const RasterState& r)
{
    c.enabled("GL_CULL_FACE", GL_CULL_FACE, r.cullEnabled);
    c.integer("GL_FRONT_FACE", GL_FRONT_FACE, toGL(r.frontFace));
    c.integer("GL_CULL_FACE_MODE", GL_CULL_FACE_MODE, toGL(r.cullMode));
    c.enabled("GL_SCISSOR_TEST", GL_SCISSOR_TEST, r.scissorTest);
    c.real("GL_POINT_SIZE", GL_POINT_SIZE, r.pointSize);
    c.real("GL_LINE_WIDTH", GL_LINE_WIDTH, r.lineWidth);
    c.integer("GL_CLAMP_VERTEX_COLOR", GL_CLAMP_VERTEX_COLOR, clampValue(r.clampVertexColor, true));
    c.integer("GL_CLAMP_FRAGMENT_COLOR", GL_CLAMP_FRAGMENT_COLOR,
              clampValue(r.clampFragmentColor, false));
    c.integer("GL_CLAMP_READ_COLOR", GL_CLAMP_READ_COLOR, clampValue(r.clampReadColor, false));
}

void checkMatrixMode(Checker& c, int32_t mode)
{
    switch (mode) {
    case Device::ProjectionMode:
        c.integer("GL_MATRIX_MODE", GL_MATRIX_MODE, GL_PROJECTION);
        break;
    case Device::ModelViewMode:
        c.integer("GL_MATRIX_MODE", GL_MATRIX_MODE, GL_MODELVIEW);
        break;
    // For texture matrix modes the active unit must also match: Texture1Mode expects GL_TEXTURE1.
    case Device::Texture0Mode:
    case Device::Texture1Mode:
        c.integer("GL_MATRIX_MODE", GL_MATRIX_MODE, GL_TEXTURE);
        c.integer("GL_ACTIVE_TEXTURE (texture matrix unit)", GL_ACTIVE_TEXTURE,
                  GL_TEXTURE0 + (mode - Device::Texture0Mode));
        break;
    // Any other mode expects GL_TEXTURE without checking the unit.
    default:
        c.integer("GL_MATRIX_MODE", GL_MATRIX_MODE, GL_TEXTURE);
        break;
    }
}

// Any target other than 1D, 3D or cube map is queried as a 2D binding.
GLenum textureBindingQuery(GLenum target)
{
    switch (target) {
    case GL_TEXTURE_1D: return GL_TEXTURE_BINDING_1D;
    case GL_TEXTURE_3D: return GL_TEXTURE_BINDING_3D;
    case GL_TEXTURE_CUBE_MAP: return GL_TEXTURE_BINDING_CUBE_MAP;
    default: return GL_TEXTURE_BINDING_2D;
    }
}

void checkBindings(Checker& c, const Device& device)
{
    c.integer("GL_FRAMEBUFFER_BINDING", GL_FRAMEBUFFER_BINDING,
              device.framebuffer() ? device.framebuffer()->name() : 0);
    c.integer("GL_CURRENT_PROGRAM", GL_CURRENT_PROGRAM,
              device.program() ? device.program()->handle() : 0);
    c.integer("GL_ARRAY_BUFFER_BINDING", GL_ARRAY_BUFFER_BINDING,
              device.vertexBuffer() ? device.vertexBuffer()->name() : 0);
    c.integer("GL_ELEMENT_ARRAY_BUFFER_BINDING", GL_ELEMENT_ARRAY_BUFFER_BINDING,
              device.indexBuffer() ? device.indexBuffer()->name() : 0);

    // Each binding's unit is made active in turn to read it; the previously active unit is saved
    // first and restored after the loop.
    if (const SamplerSet* set = device.samplerSet().get()) {
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        for (const SamplerBinding& b : set->bindings()) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + b.unit));
            const std::string unit = " on sampler unit " + std::to_string(b.unit);
            const GLenum target = b.texture->target();
            c.integer(("texture binding" + unit).c_str(), textureBindingQuery(target),
                      b.texture->name());
            // glIsEnabled on the texture target checks the fixed-function enable of that unit.
            c.enabled(("texture target enabled" + unit).c_str(), target, true);
        }
        glActiveTexture(static_cast<GLenum>(active));
    }

    // No attribute array of the current program is left enabled unless the
    // bound vertex buffer supplies it. (Whether a supplied one is enabled
    // depends on whether the buffer was bound under this program.)
    const Program* program = device.program().get();
    if (!program)
        return;
    const VertexBuffer* buffer = device.vertexBuffer().get();
    for (const auto& entry : program->attributes()) {
        // Attributes with a negative location are skipped.
        if (entry.second.location < 0)
            continue;
        bool supplied = false;
        // An attribute counts as supplied when some buffer attribute's semantic name equals it;
        // with no buffer bound, nothing is supplied.
        for (int32_t i = 0; buffer && i < buffer->attributeCount(); ++i)
            supplied = supplied || entry.first == semanticName(buffer->attribute(i).semantic);
        GLint enabled = 0;
        glGetVertexAttribiv(static_cast<GLuint>(entry.second.location),
                            GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        if (enabled != 0 && !supplied) {
            const std::string what = "attribute array " + entry.first + " (not in the buffer)";
            // Comparing true with false forces the mismatch to be recorded.
            c.compare(what.c_str(), true, false);
        }
    }
}

} // namespace

// Runs the groups in a fixed order; the result is empty when every check agrees.
std::vector<std::string> deviceDisagreements(const Device& device)
{
    Checker c;
    checkBlend(c, device.blendState());
    checkDepthStencil(c, device.depthStencilState());
    checkRaster(c, device.rasterState());
    checkMatrixMode(c, device.matrixMode());
    checkBindings(c, device);
    return c.lines;
}

std::string describe(const std::vector<std::string>& disagreements)
{
    std::string text;
    // Each line is prefixed with a newline and two spaces, so an empty list gives an empty string.
    for (const std::string& line : disagreements)
        text += "\n  " + line;
    return text;
}

} // namespace orvo::test
