#include "support/HeapCount.h"

#include <atomic>
#include <cstddef>

// The C library's own entry points, which the wrappers below forward to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
}

// The bounds of the executable's own code, from the linker.
extern "C" char __executable_start;
extern "C" char etext;

namespace {
std::atomic<long> allocations{0};
std::atomic<long> programAllocations{0};

void count(const void* caller)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (caller >= &__executable_start && caller < &etext)
        programAllocations.fetch_add(1, std::memory_order_relaxed);
}
}

// These definitions take the place of the C library's malloc, calloc and
// realloc for the whole program. free and the rest stay the library's,
// which is consistent because the memory still comes from its allocator.
extern "C" void* malloc(std::size_t size)
{
    count(__builtin_return_address(0));
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t n, std::size_t size)
{
    count(__builtin_return_address(0));
    return __libc_calloc(n, size);
}

extern "C" void* realloc(void* p, std::size_t size)
{
    count(__builtin_return_address(0));
    return __libc_realloc(p, size);
}

namespace orvo::test {

long heapAllocations() { return allocations.load(std::memory_order_relaxed); }

long programHeapAllocations() { return programAllocations.load(std::memory_order_relaxed); }

} // namespace orvo::test
