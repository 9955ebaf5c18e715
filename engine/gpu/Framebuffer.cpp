/*
 * Builds a GL framebuffer object from up to seven stored attachments in one create() call, and
 * deletes it on destruction. attach() and setSize() only record data. create() generates the name,
 * attaches each filled slot by texture kind, collects colour points as draw buffers, checks
 * completeness and binds framebuffer 0 again.
 */
#include "gpu/Framebuffer.h"

namespace corvane {

GLenum toGL(AttachmentPoint point)
{
    // Indexed by the AttachmentPoint value, so the table order must match the enum order: Color0
    // maps to GL_COLOR_ATTACHMENT0 and DepthStencil, value 6, to the last entry.
    static constexpr GLenum table[] = {
        GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,      GL_COLOR_ATTACHMENT3,
        GL_DEPTH_ATTACHMENT,  GL_STENCIL_ATTACHMENT, GL_DEPTH_STENCIL_ATTACHMENT,
    };
    return table[static_cast<int32_t>(point)];
}

Framebuffer::Framebuffer()
{
    // Fixes the slot-to-point rule, so slot 4 always attaches at the depth point.
    for (int32_t i = 0; i < SlotCount; ++i)
        attachments_[i].point = static_cast<AttachmentPoint>(i);
}

Framebuffer::~Framebuffer()
{
    if (name_ != 0) {
        glDeleteFramebuffers(1, &name_);
        name_ = 0;
        drawBufferCount_ = 0;
    }
}

void Framebuffer::attach(int32_t slot, const Ref<Texture>& texture, int32_t level, int32_t layer)
{
    Attachment& a = attachments_[slot];
    a.texture = texture;
    a.level = level;
    a.layer = layer;
}

void Framebuffer::setSize(int32_t width, int32_t height)
{
    width_ = width;
    height_ = height;
}

bool Framebuffer::create()
{
    glGenFramebuffers(1, &name_);
    glBindFramebuffer(GL_FRAMEBUFFER, name_);
    drawBufferCount_ = 0;
    for (const Attachment& a : attachments_) {
        if (!a.texture)
            continue;
        const GLenum point = toGL(a.point);
        const GLuint texture = a.texture->name();
        switch (a.texture->kind()) {
        case TextureKind::Texture1D:
            glFramebufferTexture1D(GL_FRAMEBUFFER, point, GL_TEXTURE_1D, texture, a.level);
            break;
        case TextureKind::Texture2D:
            glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, texture, a.level);
            break;
        case TextureKind::Texture3D:
            glFramebufferTexture3D(GL_FRAMEBUFFER, point, GL_TEXTURE_3D, texture, a.level, a.layer);
            break;
        case TextureKind::TextureCube:
            // For a cube texture the layer selects the face through CubeFace.
            glFramebufferTexture2D(GL_FRAMEBUFFER, point, toGL(static_cast<CubeFace>(a.layer)),
                                   texture, a.level);
            break;
        case TextureKind::RenderBuffer:
            // A render buffer's name is attached as a renderbuffer, with no level or layer.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, texture);
            break;
        }
        // Only Color0 to Color3 become draw buffers, so at most four are recorded: textures in
        // slots 0, 2 and 4 give COLOR0 and COLOR2, count 2.
        if (a.point <= AttachmentPoint::Color3)
            drawBuffers_[drawBufferCount_++] = point;
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Framebuffer 0 is bound afterwards, whatever was bound before.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    glDeleteFramebuffers(1, &name_);
    name_ = 0;
    drawBufferCount_ = 0;
    return false;
}

} // namespace corvane
