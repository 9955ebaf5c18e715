#pragma once

#include "core/Ref.h"
#include "gpu/Device.h"
#include "gpu/Framebuffer.h"
#include "gpu/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvo::test {

// A square RGBA colour texture with a depth buffer to render pictures into
// and read them back. Needs a current GL context.
class OffscreenTarget {
public:
    explicit OffscreenTarget(int size);

    bool ok() const { return ok_; }
    int size() const { return size_; }
    // Binds the framebuffer on the device and clears colour to (0, 0, 0, 0)
    // and depth to 1.
    void begin(corvane::Device& device);
    // Returns the device to the back buffer and reads the picture back,
    // bottom row first (GL's order).
    void end(corvane::Device& device);

    const uint8_t* pixel(int x, int y) const { return &pixels_[(static_cast<size_t>(y) * size_ + x) * 4]; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Writes the picture as <dir>/<name>.png when ORVO_TEST_PICTURES names
    // a directory, for looking at it.
    void save(const std::string& name) const;

private:
    int size_;
    bool ok_ = false;
    corvane::Ref<corvane::Texture2D> colour_;
    corvane::Ref<corvane::Framebuffer> framebuffer_;
    std::vector<uint8_t> pixels_;
};

// Replaces glMapBuffer by one that gives no pointer, for as long as it
// lives.
class FailingMapBuffer {
public:
    FailingMapBuffer();
    ~FailingMapBuffer();
    FailingMapBuffer(const FailingMapBuffer&) = delete;
    FailingMapBuffer& operator=(const FailingMapBuffer&) = delete;

private:
    PFNGLMAPBUFFERPROC saved_;
};

// The first count elements of a buffer object's contents.
template <class T>
std::vector<T> readBuffer(corvane::BufferObject& buffer, size_t count)
{
    std::vector<T> out(count);
    buffer.bind();
    glGetBufferSubData(buffer.target(), 0, static_cast<GLsizeiptr>(count * sizeof(T)), out.data());
    buffer.unbind();
    return out;
}

// The size in bytes GL allocated for a buffer object.
GLint bufferSize(corvane::BufferObject& buffer);

} // namespace orvo::test
