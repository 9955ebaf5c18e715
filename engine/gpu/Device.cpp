#include "gpu/Device.h"

#include "gpu/GL11.h"

#include <cmath>
#include <cstdint>

namespace corvane {

namespace {

void setCapability(GLenum capability, bool enabled)
{
    if (enabled)
        gl11.glEnable(capability);
    else
        gl11.glDisable(capability);
}

// Point size and line width change only by more than this much.
bool sizeDiffers(float requested, float cached)
{
    // The difference is computed in double and compared with 0.1f widened: a request of 1.05
    // against a cached 1.0 differs by about 0.05 and issues no call, while 1.2 issues one.
    return std::fabs(static_cast<double>(requested) - static_cast<double>(cached))
        > static_cast<double>(0.1f);
}

// What GL is given for a clamping flag. On means GL's own starting state:
// vertex colours clamped, fragment and read colours clamped where the target
// is fixed-point only, so that the float targets keep negative normals and
// values above one. Off clamps nothing.
GLenum clampMode(GLenum target, bool clamp)
{
    // Example: the fragment target with true gives GL_FIXED_ONLY_ARB, the vertex target with true
    // gives GL_TRUE, and any target with false gives GL_FALSE.
    if (!clamp)
        return GL_FALSE;
    return target == GL_CLAMP_VERTEX_COLOR_ARB ? GL_TRUE : GL_FIXED_ONLY_ARB;
}

void applyClamp(GLenum target, bool clamp)
{
    glClampColorARB(target, clampMode(target, clamp));
}

// Blend factors as GL is given them: alpha factors (Zero, anything but Zero)
// leave the alpha factors to follow the colour factors.
void applyBlendFunction(const BlendState& state)
{
    // Every other combination, including all four factors Zero, goes through glBlendFuncSeparate
    // with the factors as given.
    if (state.srcAlpha == BlendFactor::Zero && state.dstAlpha != BlendFactor::Zero)
        gl11.glBlendFunc(toGL(state.srcColor), toGL(state.dstColor));
    else
        glBlendFuncSeparate(toGL(state.srcColor), toGL(state.dstColor), toGL(state.srcAlpha),
                            toGL(state.dstAlpha));
}

} // namespace

Device::Device()
{
    establishState();
}

// Issues every cached value whatever GL holds, so it is the one place where cache and GL are
// forced to agree; the apply* methods trust the cache from then on.
void Device::establishState()
{
    const BlendState& b = blend_;
    setCapability(GL_BLEND, b.enabled);
    applyBlendFunction(b);
    glBlendEquation(toGL(b.equation));
    gl11.glColorMask(b.colorMask[0], b.colorMask[1], b.colorMask[2], b.colorMask[3]);

    const DepthStencilState& d = depthStencil_;
    setCapability(GL_DEPTH_TEST, d.depthTest);
    gl11.glDepthFunc(toGL(d.depthFunc));
    gl11.glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
    setCapability(GL_DEPTH_CLAMP, d.depthClamp);
    setCapability(GL_STENCIL_TEST, d.stencilTest);
    gl11.glStencilOp(toGL(d.stencilFail), toGL(d.depthFail), toGL(d.depthPass));
    gl11.glStencilMask(d.stencilMask);
    // The one stencilMask field is both the write mask and the compare mask of glStencilFunc,
    // which is why applyDepthStencilState reissues the function whenever the mask changes.
    gl11.glStencilFunc(toGL(d.stencilFunc), d.stencilRef, d.stencilMask);

    const RasterState& r = raster_;
    setCapability(GL_CULL_FACE, r.cullEnabled);
    gl11.glFrontFace(toGL(r.frontFace));
    gl11.glCullFace(toGL(r.cullMode));
    setCapability(GL_SCISSOR_TEST, r.scissorTest);
    gl11.glPointSize(r.pointSize);
    gl11.glLineWidth(r.lineWidth);
    // Each clamp target gets its own call; clampMode turns the flag into GL_FALSE, GL_TRUE or
    // GL_FIXED_ONLY_ARB depending on the target.
    applyClamp(GL_CLAMP_VERTEX_COLOR_ARB, r.clampVertexColor);
    applyClamp(GL_CLAMP_FRAGMENT_COLOR_ARB, r.clampFragmentColor);
    applyClamp(GL_CLAMP_READ_COLOR_ARB, r.clampReadColor);

    // Leaves GL and matrixMode_ in model-view mode, the mode switchMatrixMode() compares against
    // next.
    gl11.glMatrixMode(GL_MODELVIEW);
    matrixMode_ = ModelViewMode;
}

void Device::bindWindow()
{
    if (windowStandIn_) {
        glBindFramebuffer(GL_FRAMEBUFFER, windowStandIn_->name());
        glDrawBuffers(windowStandIn_->drawBufferCount(), windowStandIn_->drawBuffers());
        gl11.glReadBuffer(GL_COLOR_ATTACHMENT0);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl11.glDrawBuffer(GL_BACK);
    gl11.glReadBuffer(GL_BACK);
}

void Device::bindFramebuffer(const Ref<Framebuffer>& framebuffer)
{
    if (framebuffer_)
        bindWindow();
    framebuffer_ = framebuffer;
    if (framebuffer_) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_->name());
        glDrawBuffers(framebuffer_->drawBufferCount(), framebuffer_->drawBuffers());
        // Viewport and scissor follow the framebuffer's setSize() values, not its textures.
        gl11.glViewport(0, 0, framebuffer_->width(), framebuffer_->height());
        gl11.glScissor(0, 0, framebuffer_->width(), framebuffer_->height());
    }
}

void Device::bindBackBuffer(int32_t width, int32_t height)
{
    // While the window is already current the given size is ignored and the viewport is not
    // touched.
    if (!framebuffer_)
        return;
    bindWindow();
    framebuffer_.reset();
    gl11.glViewport(0, 0, width, height);
    gl11.glScissor(0, 0, width, height);
}

void Device::setWindowStandIn(const Ref<Framebuffer>& framebuffer)
{
    // Leave any bound framebuffer through the window the caller had, so that
    // its draw and read buffers are put back before the stand-in changes.
    if (framebuffer_)
        bindWindow();
    framebuffer_.reset();
    if (windowStandIn_ && !framebuffer) {
        windowStandIn_.reset();
        bindWindow();
        return;
    }
    windowStandIn_ = framebuffer;
    if (windowStandIn_) {
        bindWindow();
        gl11.glViewport(0, 0, windowStandIn_->width(), windowStandIn_->height());
        gl11.glScissor(0, 0, windowStandIn_->width(), windowStandIn_->height());
    }
}

void Device::disableProgramAttributes()
{
    if (!program_)
        return;
    // Only attributes with a non-negative location have arrays to disable; negative locations are
    // skipped.
    for (const auto& entry : program_->attributes())
        if (entry.second.location >= 0)
            glDisableVertexAttribArray(static_cast<GLuint>(entry.second.location));
}

void Device::useProgram(const Ref<Program>& program)
{
    // While binding is disabled the call is dropped entirely, leaving program_ and the enabled
    // arrays as they are.
    if (!programBindingEnabled_)
        return;
    // Must run before program_ changes, since it walks the outgoing program's attribute locations.
    disableProgramAttributes();
    program_ = program;
    // A null program makes GL use program 0.
    glUseProgramObjectARB(program_ ? program_->handle() : 0);
}

void Device::bindVertexBuffer(const Ref<VertexBuffer>& vertexBuffer)
{
    // The buffer is dereferenced without a check, so it must not be null; without a current
    // program only the buffer binding changes.
    vertexBuffer_ = vertexBuffer;
    glBindBuffer(vertexBuffer_->target(), vertexBuffer_->name());
    if (!program_)
        return;
    // Each vertex record is matched to the program by semantic; records whose semantic the program
    // lacks are skipped.
    const VertexAttribute* records = vertexBuffer_->attributes();
    for (int32_t i = 0; i < vertexBuffer_->attributeCount(); ++i) {
        const ShaderVariable* attribute = program_->attribute(records[i].semantic);
        if (!attribute)
            continue;
        const GLuint location = static_cast<GLuint>(attribute->location);
        // The offset goes in as a pointer because, with a buffer bound, GL reads it as a byte
        // offset into that buffer.
        const uintptr_t offset = static_cast<uintptr_t>(records[i].offset);
        // A record that knows its type is read as stored, so GL never reads
        // more bytes than the vertex holds for it.
        const GLenum storedType = records[i].componentType;
        // A componentType of 0 means the record does not say, and the shader's count and type are
        // used, unnormalised. Example: a GL_UNSIGNED_BYTE colour record is passed with its own
        // count and normalised to 0..1, while a GL_FLOAT record is not normalised.
        const bool stored = storedType != 0;
        const bool normalised = stored && storedType != GL_FLOAT && storedType != GL_HALF_FLOAT &&
                                storedType != GL_DOUBLE;
        glVertexAttribPointer(location,
                              stored ? records[i].componentCount : attribute->componentCount,
                              stored ? storedType : attribute->componentType,
                              normalised ? GL_TRUE : GL_FALSE, vertexBuffer_->stride(),
                              reinterpret_cast<const void*>(offset));
        glEnableVertexAttribArray(location);
    }
    // An array the buffer does not feed would still point into the buffer
    // bound before, with its stride, and read past its end.
    for (const auto& entry : program_->attributes()) {
        if (entry.second.location < 0)
            continue;
        // An attribute counts as supplied when some record's semantic name equals its name; the
        // scan stops at the first match.
        bool supplied = false;
        for (int32_t i = 0; i < vertexBuffer_->attributeCount() && !supplied; ++i)
            supplied = entry.first == semanticName(records[i].semantic);
        if (!supplied)
            glDisableVertexAttribArray(static_cast<GLuint>(entry.second.location));
    }
}

void Device::bindIndexBuffer(const Ref<IndexBuffer>& indexBuffer)
{
    indexBuffer_ = indexBuffer;
    glBindBuffer(indexBuffer_->target(), indexBuffer_->name());
    // Any index size other than 2 is treated as 32-bit.
    if (indexBuffer_->indexSize() == 2) {
        indexType_ = GL_UNSIGNED_SHORT;
        indexSize_ = 2;
    } else {
        indexType_ = GL_UNSIGNED_INT;
        indexSize_ = 4;
    }
}

void Device::activeTexture(int32_t unit)
{
    // Example: with matrixMode_ at Texture1Mode (3), activating unit 0 gives 0 != 3 - 2, so the
    // mode becomes UnknownMode and the next setTextureMatrix reissues glMatrixMode; activating
    // unit 1 keeps it.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    // A texture matrix mode names its unit; another active unit ends it.
    if (matrixMode_ >= Texture0Mode && unit != matrixMode_ - Texture0Mode)
        matrixMode_ = UnknownMode;
}

void Device::unbindSamplerSet()
{
    // Only GL is changed here; samplerSet_ itself stays set, so callers replace or reset it
    // afterwards.
    if (!samplerSet_)
        return;
    for (const SamplerBinding& b : samplerSet_->bindings()) {
        activeTexture(b.unit);
        const GLenum target = b.texture->target();
        // The target is both unbound and disabled, since binding enabled fixed-function texturing
        // for it on that unit.
        gl11.glDisable(target);
        gl11.glBindTexture(target, 0);
    }
}

void Device::bindTexture(int32_t unit, const Texture& texture)
{
    activeTexture(unit);
    // Enabling the target turns on fixed-function texturing for it on that unit, as bindSamplerSet
    // does.
    gl11.glEnable(texture.target());
    gl11.glBindTexture(texture.target(), texture.name());
}

void Device::unbindTexture(int32_t unit, GLenum target)
{
    activeTexture(unit);
    gl11.glDisable(target);
    gl11.glBindTexture(target, 0);
}

void Device::bindSamplerSet(const Ref<SamplerSet>& samplerSet)
{
    // The old set's units are cleared first, so a unit the new set does not use is left disabled.
    unbindSamplerSet();
    // The new set is dereferenced without a check, so it must not be null.
    samplerSet_ = samplerSet;
    for (const SamplerBinding& b : samplerSet_->bindings()) {
        activeTexture(b.unit);
        const GLenum target = b.texture->target();
        gl11.glEnable(target);
        gl11.glBindTexture(target, b.texture->name());
    }
}

void Device::applyBlendState(const BlendState& state)
{
    // Factors and equation are compared only while blending is requested; when it is off they keep
    // their cached values, so re-enabling compares against what GL last received.
    if (state.enabled) {
        if (!blend_.enabled) {
            gl11.glEnable(GL_BLEND);
            blend_.enabled = true;
        }
        // All four factors go to GL together, so one differing factor reissues the whole function.
        if (state.srcColor != blend_.srcColor || state.srcAlpha != blend_.srcAlpha
            || state.dstColor != blend_.dstColor || state.dstAlpha != blend_.dstAlpha) {
            applyBlendFunction(state);
            blend_.srcColor = state.srcColor;
            blend_.srcAlpha = state.srcAlpha;
            blend_.dstColor = state.dstColor;
            blend_.dstAlpha = state.dstAlpha;
        }
        if (state.equation != blend_.equation) {
            glBlendEquation(toGL(state.equation));
            blend_.equation = state.equation;
        }
    } else if (blend_.enabled) {
        gl11.glDisable(GL_BLEND);
        blend_.enabled = false;
    }

    // The colour mask is compared whether or not blending is on.
    const bool* mask = state.colorMask;
    bool* cached = blend_.colorMask;
    if (mask[0] != cached[0] || mask[1] != cached[1] || mask[2] != cached[2]
        || mask[3] != cached[3]) {
        gl11.glColorMask(mask[0], mask[1], mask[2], mask[3]);
        for (int i = 0; i < 4; ++i)
            cached[i] = mask[i];
    }
}

void Device::applyDepthStencilState(const DepthStencilState& state)
{
    DepthStencilState& cache = depthStencil_;
    // depthFunc is compared only while the test is requested, like the blend factors.
    if (state.depthTest) {
        if (!cache.depthTest) {
            gl11.glEnable(GL_DEPTH_TEST);
            cache.depthTest = true;
        }
        if (state.depthFunc != cache.depthFunc) {
            gl11.glDepthFunc(toGL(state.depthFunc));
            cache.depthFunc = state.depthFunc;
        }
    } else if (cache.depthTest) {
        gl11.glDisable(GL_DEPTH_TEST);
        cache.depthTest = false;
    }

    // Depth writes and depth clamp are independent of the depth test and are compared every time.
    if (state.depthWrite != cache.depthWrite) {
        gl11.glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
        cache.depthWrite = state.depthWrite;
    }
    if (state.depthClamp != cache.depthClamp) {
        setCapability(GL_DEPTH_CLAMP, state.depthClamp);
        cache.depthClamp = state.depthClamp;
    }

    if (state.stencilTest) {
        if (!cache.stencilTest) {
            gl11.glEnable(GL_STENCIL_TEST);
            cache.stencilTest = true;
        }
        if (state.stencilFail != cache.stencilFail || state.depthFail != cache.depthFail
            || state.depthPass != cache.depthPass) {
            gl11.glStencilOp(toGL(state.stencilFail), toGL(state.depthFail),
                             toGL(state.depthPass));
            cache.stencilFail = state.stencilFail;
            cache.depthFail = state.depthFail;
            cache.depthPass = state.depthPass;
        }
        // The mask feeds both glStencilMask and glStencilFunc, so a mask change issues both, while
        // a ref or function change issues only glStencilFunc; all three are cached afterwards,
        // changed or not.
        const bool functionDiffers = state.stencilRef != cache.stencilRef
            || state.stencilMask != cache.stencilMask || state.stencilFunc != cache.stencilFunc;
        if (state.stencilMask != cache.stencilMask)
            gl11.glStencilMask(state.stencilMask);
        if (functionDiffers)
            gl11.glStencilFunc(toGL(state.stencilFunc), state.stencilRef, state.stencilMask);
        cache.stencilRef = state.stencilRef;
        cache.stencilMask = state.stencilMask;
        cache.stencilFunc = state.stencilFunc;
    } else if (cache.stencilTest) {
        gl11.glDisable(GL_STENCIL_TEST);
        cache.stencilTest = false;
    }
}

void Device::applyRasterState(const RasterState& state)
{
    RasterState& cache = raster_;
    // Every raster field is compared and sent on its own; no field depends on another.
    if (state.cullEnabled != cache.cullEnabled) {
        setCapability(GL_CULL_FACE, state.cullEnabled);
        cache.cullEnabled = state.cullEnabled;
    }
    if (state.frontFace != cache.frontFace) {
        gl11.glFrontFace(toGL(state.frontFace));
        cache.frontFace = state.frontFace;
    }
    if (state.cullMode != cache.cullMode) {
        gl11.glCullFace(toGL(state.cullMode));
        cache.cullMode = state.cullMode;
    }
    if (state.scissorTest != cache.scissorTest) {
        setCapability(GL_SCISSOR_TEST, state.scissorTest);
        cache.scissorTest = state.scissorTest;
    }
    // The cache changes only when a call is issued, so it holds the last value GL received:
    // requests of 1.05 and then 1.08 against a cached 1.0 issue nothing, since each is compared
    // with 1.0.
    if (sizeDiffers(state.pointSize, cache.pointSize)) {
        gl11.glPointSize(state.pointSize);
        cache.pointSize = state.pointSize;
    }
    if (sizeDiffers(state.lineWidth, cache.lineWidth)) {
        gl11.glLineWidth(state.lineWidth);
        cache.lineWidth = state.lineWidth;
    }
    if (state.clampVertexColor != cache.clampVertexColor) {
        applyClamp(GL_CLAMP_VERTEX_COLOR_ARB, state.clampVertexColor);
        cache.clampVertexColor = state.clampVertexColor;
    }
    if (state.clampFragmentColor != cache.clampFragmentColor) {
        applyClamp(GL_CLAMP_FRAGMENT_COLOR_ARB, state.clampFragmentColor);
        cache.clampFragmentColor = state.clampFragmentColor;
    }
    if (state.clampReadColor != cache.clampReadColor) {
        applyClamp(GL_CLAMP_READ_COLOR_ARB, state.clampReadColor);
        cache.clampReadColor = state.clampReadColor;
    }
}

void Device::switchMatrixMode(int32_t mode)
{
    // UnknownMode never equals a requested mode, so after another unit was activated the texture
    // mode is reissued.
    if (matrixMode_ == mode)
        return;
    if (mode == ProjectionMode) {
        gl11.glMatrixMode(GL_PROJECTION);
    } else if (mode == ModelViewMode) {
        gl11.glMatrixMode(GL_MODELVIEW);
    } else {
        // Sets GL_TEXTURE first, then activates the unit directly rather than through
        // activeTexture(), so the new mode is not marked unknown; mode 3 activates GL_TEXTURE1.
        gl11.glMatrixMode(GL_TEXTURE);
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + (mode - Texture0Mode)));
    }
    matrixMode_ = mode;
}

void Device::setProjectionMatrix(const Matrix4& matrix)
{
    projection_ = matrix;
    switchMatrixMode(ProjectionMode);
    // Matrix4 is row-major, hence the transpose load; the stored copy is what projectionMatrix()
    // returns.
    glLoadTransposeMatrixf(projection_.data());
}

void Device::setModelViewMatrix(const Matrix4& matrix)
{
    modelView_ = matrix;
    switchMatrixMode(ModelViewMode);
    glLoadTransposeMatrixf(modelView_.data());
}

void Device::setTextureMatrix(int32_t unit, const Matrix4& matrix)
{
    // unit indexes a two-element array, so only 0 and 1 are valid.
    textureMatrices_[unit] = matrix;
    switchMatrixMode(Texture0Mode + unit);
    glLoadTransposeMatrixf(textureMatrices_[unit].data());
}

void Device::resetState()
{
    // The caches go back to default-constructed values first, so establishState() pushes defaults
    // rather than the last values applied.
    blend_ = BlendState();
    depthStencil_ = DepthStencilState();
    raster_ = RasterState();
    establishState();

    // Loading these leaves GL in model-view mode: the projection load switches to projection, and
    // the model-view load switches back.
    setProjectionMatrix(Matrix4::identity());
    setModelViewMatrix(Matrix4::identity());

    if (program_) {
        // Attribute arrays are disabled while program_ still names the outgoing program.
        disableProgramAttributes();
        glUseProgramObjectARB(0);
        program_.reset();
    }
    if (vertexBuffer_) {
        glBindBuffer(vertexBuffer_->target(), 0);
        vertexBuffer_.reset();
    }
    if (indexBuffer_) {
        glBindBuffer(indexBuffer_->target(), 0);
        indexBuffer_.reset();
    }
    if (samplerSet_) {
        unbindSamplerSet();
        samplerSet_.reset();
    }
    // Program binding is re-enabled each frame, whatever setProgramBindingEnabled() set.
    programBindingEnabled_ = true;

    // Colour material is enabled, with ambient and diffuse following the current colour; it is not
    // cached, so only resetState sets it.
    gl11.glEnable(GL_COLOR_MATERIAL);
    gl11.glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
}

} // namespace corvane
