#pragma once

namespace orvo::test {

// The number of heap allocations (malloc, calloc, realloc, and every
// operator new that goes through them) the process has made so far. Linking
// a program that calls this puts counting wrappers in front of the C
// library's allocator; the allocator itself stays the C library's.
long heapAllocations();

// The part of heapAllocations() that the executable's own code asked for
// on the calling thread (the engine, the demo and the test linked into it,
// and operator new when the executable replaces it), leaving out shared
// libraries such as the GL driver, which may allocate inside GL calls, and
// other threads, such as the capture's PNG encoders.
long programHeapAllocations();

// Whether operator new is counted: not in a build with AddressSanitizer,
// whose operator new takes its blocks from the sanitizer directly.
bool heapCountSeesOperatorNew();

} // namespace orvo::test

// Ends the calling GoogleTest test as skipped, saying why, in a build whose
// operator new the count cannot see: there a check that a frame allocates
// nothing would pass whatever the code allocated. Put it right before the
// allocation checks, after the checks that hold in every build.
#define ORVO_SKIP_UNLESS_HEAP_COUNT_SEES_NEW()                                                        \
    do {                                                                                              \
        if (!::orvo::test::heapCountSeesOperatorNew())                                                \
            GTEST_SKIP() << "allocations are not checked here: operator new is AddressSanitizer's "   \
                            "in this build and the heap count does not see it";                       \
    } while (0)
