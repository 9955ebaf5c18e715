#pragma once

#include "core/Matrix4.h"
#include "core/Ref.h"
#include "gpu/Device.h"
#include "gpu/SamplerSet.h"

#include <GL/glew.h>

namespace orvo {

// Fixed-function drawing straight over the back buffer (the HUD, a held
// picture): for its lifetime the whole width × height is the viewport, no
// program runs, nothing the scenes bound stays on a texture unit, depth,
// culling and scissor are off, and the projection is the one given (model
// view and texture matrix identity). The viewport is put back at the end;
// everything else goes through the device, which the next frame resets.
class ScreenDrawing {
public:
    // emptySet: a sampler set with no bindings, kept by the caller so
    // that drawing allocates nothing.
    ScreenDrawing(corvane::Device& device, const corvane::Ref<corvane::SamplerSet>& emptySet, int width, int height,
                  const corvane::Matrix4& projection)
    {
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glViewport(0, 0, width, height);
        device.useProgram(corvane::Ref<corvane::Program>());
        device.bindSamplerSet(emptySet);
        corvane::DepthStencilState noDepth;
        noDepth.depthTest = false;
        noDepth.depthWrite = false;
        device.applyDepthStencilState(noDepth);
        corvane::RasterState raster = device.rasterState();
        raster.cullEnabled = false;
        raster.scissorTest = false;
        device.applyRasterState(raster);
        device.setProjectionMatrix(projection);
        device.setModelViewMatrix(corvane::Matrix4::identity());
        device.setTextureMatrix(0, corvane::Matrix4::identity());
    }
    ~ScreenDrawing()
    {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    }
    ScreenDrawing(const ScreenDrawing&) = delete;
    ScreenDrawing& operator=(const ScreenDrawing&) = delete;

private:
    GLint viewport_[4];
};

} // namespace orvo
