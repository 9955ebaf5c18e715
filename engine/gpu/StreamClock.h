#pragma once

#include <cstdint>

namespace corvane {

// Adds up the CPU time spent streaming into buffer objects: from the call
// that maps a buffer to the one that unmaps it, which takes in any wait for
// the GPU to let go of the buffer and the writing itself. Off until a
// benchmark switches it on; while off, mapping costs one flag test more.
// One thread (the GL thread) uses it.
class StreamClock {
public:
    static void setEnabled(bool enabled);
    static bool enabled() { return enabled_; }
    // Seconds spent inside mappings since it was switched on.
    static double seconds();

    // Called by BufferObject around a mapping. Mappings that overlap are
    // counted once, from the first map to the last unmap.
    static void mapping();
    static void unmapped();

private:
    static inline bool enabled_ = false;
};

} // namespace corvane
