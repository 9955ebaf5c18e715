#pragma once

#include "core/Ref.h"
#include "gpu/BufferObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvo {

// Reads finished frames back from the back buffer without waiting for
// them. Each read goes into one of a ring of pixel pack buffers and
// returns at once; a frame is mapped and handed out only when the ring
// comes round to its buffer again, `depth` frames later, so that its
// transfer overlaps the rendering of the frames after it. Frames come out
// in the order they were read, as tightly packed RGB rows from the bottom
// up. With a depth of 0 every read waits for its pixels (glReadPixels into
// memory) and hands the frame out at once.
//
// Every call needs the GL context current; read and takeOldest leave the
// GL state (read framebuffer, read buffer, pack alignment, pack buffer) as
// they found it.
class FrameReadback {
public:
    explicit FrameReadback(int depth = 2);
    ~FrameReadback();
    FrameReadback(const FrameReadback&) = delete;
    FrameReadback& operator=(const FrameReadback&) = delete;

    // Starts reading width × height pixels of the back buffer as the next
    // frame. When the ring was full, *ready then points to the oldest
    // frame's pixels (valid until the next call), else it is null. Every
    // frame of a run must have the same size.
    bool read(int width, int height, const uint8_t** ready, std::string* error);
    // Hands out the oldest frame still in flight; *ready is null when
    // there is none.
    bool takeOldest(const uint8_t** ready, std::string* error);
    // Frames read but not yet handed out.
    int inFlight() const { return count_; }
    // Drops the frames in flight and deletes the pack buffers.
    void release();

private:
    bool finishOldest(const uint8_t** ready, std::string* error);

    int depth_;
    int width_ = 0, height_ = 0;
    std::vector<corvane::Ref<corvane::PixelPackBuffer>> ring_;
    int head_ = 0;  // the oldest frame in flight
    int count_ = 0; // frames in flight
    std::vector<uint8_t> rgb_;
};

} // namespace orvo
