/*
 * Renders into a square framebuffer backed by a colour texture and a depth renderbuffer, then
 * reads the colour back into memory and can save it as PNG. Call begin before drawing and end
 * after, because end is what fills the pixel buffer. FailingMapBuffer swaps GLEW's glMapBuffer
 * pointer for one that returns null for as long as it lives. Small helpers query a buffer object's
 * size.
 */
#include "support/OffscreenTarget.h"

#include "image/PngWriter.h"

#include <cstdlib>

namespace orvo::test {

using namespace corvane;

OffscreenTarget::OffscreenTarget(int size) : size_(size)
{
    colour_ = makeRef<Texture2D>();
    colour_->create(size, size, TextureFormat::RGBA);
    Ref<RenderBuffer> depth = makeRef<RenderBuffer>();
    depth->create(size, size);
    framebuffer_ = makeRef<Framebuffer>();
    framebuffer_->attach(static_cast<int32_t>(AttachmentPoint::Color0), colour_);
    framebuffer_->attach(static_cast<int32_t>(AttachmentPoint::Depth), depth);
    framebuffer_->setSize(size, size);
    // ok_ reflects only whether the framebuffer was created.
    ok_ = framebuffer_->create();
}

void OffscreenTarget::begin(Device& device)
{
    device.bindFramebuffer(framebuffer_);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void OffscreenTarget::end(Device& device)
{
    device.bindBackBuffer(size_, size_);
    // Sized to size × size × 4 bytes before the readback, e.g. 256 gives 262144 bytes.
    pixels_.assign(static_cast<size_t>(size_) * size_ * 4, 0);
    colour_->bind();
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    colour_->unbind();
}

void OffscreenTarget::save(const std::string& name) const
{
    const char* dir = std::getenv("ORVO_TEST_PICTURES");
    // Does nothing when the variable is unset or empty, or before end has read a picture.
    if (!dir || !*dir || pixels_.empty())
        return;
    writePng(std::string(dir) + "/" + name + ".png", size_, size_, 4, pixels_.data(), true);
}

namespace {
void* GLAPIENTRY noPointer(GLenum, GLenum)
{
    return nullptr;
}
} // namespace

// Saves the current pointer so the destructor can put it back. Nested instances restore correctly
// because C++ destroys them in reverse order.
FailingMapBuffer::FailingMapBuffer() : saved_(__glewMapBuffer)
{
    __glewMapBuffer = &noPointer;
}

FailingMapBuffer::~FailingMapBuffer()
{
    __glewMapBuffer = saved_;
}

// Binds the buffer to its own target for the query and unbinds it afterwards.
GLint bufferSize(BufferObject& buffer)
{
    GLint size = 0;
    buffer.bind();
    glGetBufferParameteriv(buffer.target(), GL_BUFFER_SIZE, &size);
    buffer.unbind();
    return size;
}

} // namespace orvo::test
