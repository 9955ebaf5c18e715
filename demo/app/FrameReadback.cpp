/*
 * Reads rendered frames out of the back buffer, either straight into memory or through a ring of
 * pixel pack buffers whose contents are mapped and converted a few frames later. A scoped helper
 * saves and restores the pack and read state around each read. A single RGB buffer receives every
 * frame handed out, so a handed-out pointer stays valid only until the next read or takeOldest.
 * head_ and count_ track the ring's occupied slots in read order.
 */
#include "app/FrameReadback.h"

#include <GL/glew.h>

namespace orvo {

using corvane::BufferUsage;
using corvane::PixelPackBuffer;

namespace {

// Points reads at the back buffer, into client memory with tightly packed
// rows, for as long as it lives, and puts back what it changed.
class BackBufferRead {
public:
    // Each setting is read before it is overwritten, so the destructor can put back exactly the
    // values it found.
    BackBufferRead()
    {
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer_);
        // With no pack buffer bound, a read writes to client memory; the ring path binds its own
        // buffer afterwards.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glGetIntegerv(GL_READ_BUFFER, &readBuffer_);
        glReadBuffer(GL_BACK);
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment_);
        // Alignment 1 keeps rows free of padding; for example, a 1001-pixel RGB row is 3003 bytes
        // rather than being rounded up to 3004.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }
    ~BackBufferRead()
    {
        glPixelStorei(GL_PACK_ALIGNMENT, alignment_);
        glReadBuffer(static_cast<GLenum>(readBuffer_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer_));
    }

private:
    // The defaults match GL's initial pack alignment and a double-buffered read buffer.
    GLint packBuffer_ = 0, framebuffer_ = 0, readBuffer_ = GL_BACK, alignment_ = 4;
};

// BGRA is how the window's pixels are stored, so the read is a plain copy;
// the conversion to RGB happens here, off the GL side.
void bgraToRgb(const uint8_t* bgra, size_t pixels, uint8_t* rgb)
{
    // Swaps blue and red and drops alpha, taking 4 bytes in and writing 3 out per pixel.
    for (size_t i = 0; i < pixels; ++i, bgra += 4, rgb += 3) {
        rgb[0] = bgra[2];
        rgb[1] = bgra[1];
        rgb[2] = bgra[0];
    }
}

} // namespace

// A negative depth is treated as 0, the mode that waits on every read.
FrameReadback::FrameReadback(int depth) : depth_(depth < 0 ? 0 : depth) {}

FrameReadback::~FrameReadback()
{
    release();
}

void FrameReadback::release()
{
    // Dropping the refs deletes the buffers; width_ and height_ are kept, so later reads must keep
    // the same size.
    ring_.clear();
    head_ = count_ = 0;
}

bool FrameReadback::read(int width, int height, const uint8_t** ready, std::string* error)
{
    *ready = nullptr;
    if (width <= 0 || height <= 0) {
        if (error)
            *error = "cannot read back a frame of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return false;
    }
    // The first read fixes the size, because the ring buffers and rgb_ are sized from it.
    if (width_ != 0 && (width != width_ || height != height_)) {
        if (error)
            *error = "the window changed size during the capture, from " + std::to_string(width_) + " x " +
                     std::to_string(height_) + " to " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    width_ = width;
    height_ = height;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    rgb_.resize(pixels * 3);

    BackBufferRead backBuffer;
    if (depth_ == 0) {
        // Blocks until the pixels arrive; the frame is handed out at once and nothing enters the
        // ring.
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb_.data());
        *ready = rgb_.data();
        return true;
    }

    // The ring is created on the first read, each buffer sized for BGRA at 4 bytes per pixel and
    // with no initial data.
    if (ring_.empty()) {
        for (int i = 0; i < depth_; ++i) {
            corvane::Ref<PixelPackBuffer> buffer = corvane::makeRef<PixelPackBuffer>();
            buffer->generate();
            buffer->bind();
            buffer->setData(BufferUsage::StreamRead, pixels * 4, nullptr);
            buffer->unbind();
            ring_.push_back(buffer);
        }
    }
    // A full ring first frees and hands out its oldest slot. For example, with depth 2, head 0 and
    // count 2, slot 0 is taken out (head 1, count 1), and the new read goes to slot (1+1)%2 = 0.
    if (count_ == depth_ && !finishOldest(ready, error))
        return false;
    PixelPackBuffer& buffer = *ring_[static_cast<size_t>((head_ + count_) % depth_)];
    buffer.bind();
    // With a pack buffer bound, the last argument is an offset into it, so the call queues the
    // transfer instead of writing client memory.
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    buffer.unbind();
    ++count_;
    return true;
}

bool FrameReadback::takeOldest(const uint8_t** ready, std::string* error)
{
    *ready = nullptr;
    if (count_ == 0)
        return true;
    return finishOldest(ready, error);
}

bool FrameReadback::finishOldest(const uint8_t** ready, std::string* error)
{
    // head_ and count_ advance before mapping, so the frame leaves the ring even when the map
    // fails.
    PixelPackBuffer& buffer = *ring_[static_cast<size_t>(head_)];
    head_ = (head_ + 1) % depth_;
    --count_;
    buffer.bind();
    // The pixels are converted straight from the mapped memory into rgb_, which is what the caller
    // receives.
    const void* mapped = buffer.mapForReading();
    bool ok = mapped != nullptr;
    if (ok) {
        bgraToRgb(static_cast<const uint8_t*>(mapped), static_cast<size_t>(width_) * static_cast<size_t>(height_),
                  rgb_.data());
        // An unmap that returns false is treated like a failed map.
        ok = buffer.unmap();
    }
    buffer.unbind();
    if (!ok) {
        if (error)
            *error = "the GL cannot map a read-back frame";
        return false;
    }
    *ready = rgb_.data();
    return true;
}

} // namespace orvo
