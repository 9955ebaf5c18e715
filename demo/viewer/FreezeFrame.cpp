/*
 * Holds one copy of the finished back buffer in a texture and redraws it as a full-screen quad.
 * capture stores the beat and size that holds() compares, and draw does nothing until a capture
 * has been made. release frees the GL objects, which clear keeps.
 */
#include "viewer/FreezeFrame.h"

#include "core/Matrix4.h"
#include "viewer/ScreenDrawing.h"

#include <GL/glew.h>

namespace orvo {

using namespace corvane;

void FreezeFrame::capture(float beat, int width, int height)
{
    // The texture is remade only when the size changes, so repeated captures at one size reuse it.
    if (!texture_ || texture_->width() != width || texture_->height() != height) {
        texture_ = makeRef<Texture2D>();
        texture_->create(width, height, TextureFormat::RGB); // filtered without mipmaps
    }
    // From the window's back buffer, whatever framebuffer is bound for reading.
    GLint readFramebuffer = 0;
    // The caller's read framebuffer is saved and put back after the copy, so whatever was bound
    // before is left as it was.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    texture_->bind();
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    texture_->unbind();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    held_ = true;
    beat_ = beat;
    width_ = width;
    height_ = height;
}

void FreezeFrame::draw(Device& device)
{
    if (!held_ || !texture_)
        return;
    if (!noSamplers_)
        noSamplers_ = makeRef<SamplerSet>();
    // The unit-square projection matches the quad's 0..1 coordinates.
    ScreenDrawing screen(device, noSamplers_, width_, height_,
                         Matrix4::orthographic(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f));
    device.applyBlendState(BlendState());
    device.bindTexture(0, *texture_);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    device.unbindTexture(0, GL_TEXTURE_2D);
}

void FreezeFrame::release()
{
    texture_.reset();
    noSamplers_.reset();
    held_ = false;
}

} // namespace orvo
