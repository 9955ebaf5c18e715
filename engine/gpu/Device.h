#pragma once

#include "core/Matrix4.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "gpu/BufferObject.h"
#include "gpu/Framebuffer.h"
#include "gpu/Program.h"
#include "gpu/RenderStates.h"
#include "gpu/SamplerSet.h"

#include <GL/glew.h>

#include <cstdint>

namespace corvane {

// The one object through which the engine binds framebuffers, programs,
// buffers and sampler sets and changes fixed-function state. It remembers
// the blend, depth-stencil and raster state and the matrix mode it last gave
// GL and skips calls that would not change them; object bindings are issued
// every time. It holds a count on every object it has bound, so nothing
// bound can be destroyed. Nothing here allocates.
//
// The cache is only worth something while it agrees with GL: the device
// gives GL every cached value when it is made and again at every
// resetState(), so whatever changed GL behind its back (a loading screen, a
// library) lasts until the next frame at most. Code that needs a texture on
// a unit goes through bindTexture(), never glActiveTexture itself.
class Device : public Object {
public:
    // Which GL matrix is current.
    enum MatrixMode : int32_t {
        ProjectionMode = 0,
        ModelViewMode = 1,
        Texture0Mode = 2, // GL_TEXTURE with unit 0 active
        Texture1Mode = 3, // GL_TEXTURE with unit 1 active
        UnknownMode = -1, // GL_TEXTURE, but another unit has been made active since
    };

    // Gives GL every cached value (blend, depth-stencil and raster state,
    // model-view matrix mode), so that cache and GL agree from the start.
    Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Renders into the framebuffer, with viewport and scissor of its size.
    // Leaving a bound framebuffer restores the back buffer's draw and read
    // buffers first.
    void bindFramebuffer(const Ref<Framebuffer>& framebuffer);
    // Returns to the window's back buffer with a viewport and scissor of the
    // given size; does nothing when no framebuffer is bound.
    void bindBackBuffer(int32_t width, int32_t height);
    // Lets a framebuffer stand in for the window's back buffer (offscreen
    // rendering): from now on every return to the back buffer binds it, and
    // it is bound at once. None goes back to the window.
    void setWindowStandIn(const Ref<Framebuffer>& framebuffer);
    const Ref<Framebuffer>& windowStandIn() const { return windowStandIn_; }
    // Makes the program current, disabling the vertex attribute arrays of the
    // previous one; ignored while program binding is disabled.
    void useProgram(const Ref<Program>& program);
    // Binds the vertex buffer and points the current program's attributes
    // at it, by semantic name; call after useProgram. Component count and
    // type are the shader's, unless the record fixes them. The program's
    // attributes the buffer does not supply get their arrays disabled (the
    // shader reads the generic attribute value), so no array is left
    // pointing into a buffer bound earlier.
    void bindVertexBuffer(const Ref<VertexBuffer>& vertexBuffer);
    // Binds the index buffer and records its index type and size.
    void bindIndexBuffer(const Ref<IndexBuffer>& indexBuffer);
    // Unbinds the textures of the previous set and binds the new set's
    // textures to their units; the last binding's unit stays active.
    void bindSamplerSet(const Ref<SamplerSet>& samplerSet);
    // Binds one texture to a unit, outside any sampler set (a post effect's
    // input), keeping track of the active unit.
    void bindTexture(int32_t unit, const Texture& texture);
    // Unbinds and disables a target on a unit.
    void unbindTexture(int32_t unit, GLenum target);

    void applyBlendState(const BlendState& state);
    void applyDepthStencilState(const DepthStencilState& state);
    void applyRasterState(const RasterState& state);

    // Store a row-major matrix and load it into GL, switching the matrix
    // mode only when needed.
    void setProjectionMatrix(const Matrix4& matrix);
    void setModelViewMatrix(const Matrix4& matrix);
    // Loads the texture matrix of unit 0 or 1 (GL_TEXTURE with that unit
    // active), switching mode and unit only when needed.
    void setTextureMatrix(int32_t unit, const Matrix4& matrix);

    // Returns state, matrices and bindings, except the framebuffer, to the
    // defaults, giving GL every cached value again (not only those that
    // differ); called once at the start of every frame.
    void resetState();
    void setProgramBindingEnabled(bool enabled) { programBindingEnabled_ = enabled; }

    const Ref<Framebuffer>& framebuffer() const { return framebuffer_; }
    const Ref<Program>& program() const { return program_; }
    const Ref<VertexBuffer>& vertexBuffer() const { return vertexBuffer_; }
    const Ref<IndexBuffer>& indexBuffer() const { return indexBuffer_; }
    const Ref<SamplerSet>& samplerSet() const { return samplerSet_; }
    // GL type and byte size of the bound index buffer's indices.
    GLenum indexType() const { return indexType_; }
    int32_t indexSize() const { return indexSize_; }
    const BlendState& blendState() const { return blend_; }
    const DepthStencilState& depthStencilState() const { return depthStencil_; }
    const RasterState& rasterState() const { return raster_; }
    int32_t matrixMode() const { return matrixMode_; }
    const Matrix4& projectionMatrix() const { return projection_; }
    const Matrix4& modelViewMatrix() const { return modelView_; }
    const Matrix4& textureMatrix(int32_t unit) const { return textureMatrices_[unit]; }
    bool programBindingEnabled() const { return programBindingEnabled_; }

private:
    void establishState();
    // Binds the back buffer (or its stand-in) with its draw and read buffers.
    void bindWindow();
    void disableProgramAttributes();
    void unbindSamplerSet();
    void activeTexture(int32_t unit);
    void switchMatrixMode(int32_t mode);

    Ref<Framebuffer> framebuffer_;
    Ref<Framebuffer> windowStandIn_;
    Ref<Program> program_;
    Ref<VertexBuffer> vertexBuffer_;
    Ref<IndexBuffer> indexBuffer_;
    Ref<SamplerSet> samplerSet_;
    GLenum indexType_ = GL_UNSIGNED_SHORT;
    int32_t indexSize_ = 2;
    BlendState blend_;
    DepthStencilState depthStencil_;
    RasterState raster_;
    int32_t matrixMode_ = ModelViewMode;
    Matrix4 projection_;
    Matrix4 modelView_;
    Matrix4 textureMatrices_[2];
    bool programBindingEnabled_ = true;
};

} // namespace corvane
