#pragma once

namespace orvo::test {

// The number of heap allocations (malloc, calloc, realloc, and every
// operator new that goes through them) the process has made so far. Linking
// a program that calls this puts counting wrappers in front of the C
// library's allocator; the allocator itself stays the C library's.
long heapAllocations();

} // namespace orvo::test
