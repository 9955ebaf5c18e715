#pragma once

#include <atomic>

namespace orvo {

// Counts the heap allocations that the orvo executable's own code makes
// (the engine and the demo; not the GL driver or other shared libraries),
// for the benchmark's allocations per frame. The counting wrappers around
// malloc, calloc, realloc and operator new are linked into the orvo
// executable only (HeapCounterHooks.cpp); other programs that link the demo
// see installed() false. Counting is off until switched on, and while off a
// wrapper costs one flag test.
class HeapCounter {
public:
    // Whether this executable has the wrappers.
    static bool installed() { return installed_; }
    static void setCounting(bool on) { counting_.store(on, std::memory_order_relaxed); }
    // Allocations counted so far, while counting was on.
    static long ownAllocations() { return own_.load(std::memory_order_relaxed); }

    // For the wrappers.
    static bool counting() { return counting_.load(std::memory_order_relaxed); }
    static void count() { own_.fetch_add(1, std::memory_order_relaxed); }
    static void markInstalled() { installed_ = true; }

private:
    static inline bool installed_ = false;
    static inline std::atomic<bool> counting_{false};
    static inline std::atomic<long> own_{0};
};

} // namespace orvo
