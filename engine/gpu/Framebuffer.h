#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "gpu/Texture.h"

#include <GL/glew.h>

#include <cstdint>

namespace corvane {

enum class AttachmentPoint : int32_t {
    Color0,
    Color1,
    Color2,
    Color3,
    Depth,
    Stencil,
    DepthStencil,
};

GLenum toGL(AttachmentPoint point);

struct Attachment {
    AttachmentPoint point = AttachmentPoint::Color0;
    Ref<Texture> texture; // none: the slot is unused
    int32_t level = 0;    // mipmap level
    int32_t layer = 0;    // CubeFace index of a cube texture, z offset of a 3-D texture
};

// A framebuffer object with up to seven attachments, created in one step.
// Slot i stands for attachment point i.
class Framebuffer : public Object {
public:
    static constexpr int32_t SlotCount = 7;
    static constexpr int32_t MaxDrawBuffers = 4;

    Framebuffer();
    ~Framebuffer() override;
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    // Stores a texture (or render buffer) with its level and layer in slot 0
    // to 6. Call before create.
    void attach(int32_t slot, const Ref<Texture>& texture, int32_t level = 0, int32_t layer = 0);
    // The viewport and scissor size used when the framebuffer is bound.
    void setSize(int32_t width, int32_t height);
    // Creates the GL framebuffer from the attachments. On an incomplete
    // framebuffer the GL object is deleted again and false returned.
    bool create();

    const Attachment& attachment(int32_t slot) const { return attachments_[slot]; }
    GLuint name() const { return name_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Colour attachment points in use, in slot order.
    const GLenum* drawBuffers() const { return drawBuffers_; }
    int32_t drawBufferCount() const { return drawBufferCount_; }

private:
    Attachment attachments_[SlotCount];
    GLuint name_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    GLenum drawBuffers_[MaxDrawBuffers] = {};
    int32_t drawBufferCount_ = 0;
};

} // namespace corvane
