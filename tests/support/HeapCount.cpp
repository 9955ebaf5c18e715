#include "support/HeapCount.h"

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define HEAP_COUNT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_COUNT_ASAN 1
#endif
#endif

#ifdef HEAP_COUNT_ASAN
// AddressSanitizer's allocator stands in for the C library's: the wrappers
// forward to it, so that every block keeps its checks and free finds its
// own blocks. They run before the sanitizer has set itself up (it allocates
// while it looks up what it intercepts), so they carry no checks.
extern "C" {
void* __interceptor_malloc(std::size_t size);
void* __interceptor_calloc(std::size_t count, std::size_t size);
void* __interceptor_realloc(void* p, std::size_t size);
}
#define HEAP_COUNT_MALLOC __interceptor_malloc
#define HEAP_COUNT_CALLOC __interceptor_calloc
#define HEAP_COUNT_REALLOC __interceptor_realloc
#define HEAP_COUNT_UNCHECKED __attribute__((no_sanitize("address", "undefined")))
#else
// The C library's own entry points, which the wrappers below forward to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
}
#define HEAP_COUNT_MALLOC __libc_malloc
#define HEAP_COUNT_CALLOC __libc_calloc
#define HEAP_COUNT_REALLOC __libc_realloc
#define HEAP_COUNT_UNCHECKED
#endif

// The bounds of the executable's own code, from the linker.
extern "C" char __executable_start;
extern "C" char etext;

namespace {
std::atomic<long> allocations{0};
// Per thread, so that a frame measured on one thread does not take in what
// another (a PNG encoder, the driver's) allocates meanwhile. Initial-exec:
// the wrappers must not reach the dynamic TLS code, which may allocate.
__attribute__((tls_model("initial-exec"))) thread_local long programAllocations = 0;

HEAP_COUNT_UNCHECKED void count(const void* caller)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (caller >= &__executable_start && caller < &etext)
        ++programAllocations;
}
}

// These definitions take the place of the C library's malloc, calloc and
// realloc for the whole program. free and the rest stay the library's (or
// the sanitizer's), which is consistent because the memory still comes from
// that allocator.
extern "C" HEAP_COUNT_UNCHECKED void* malloc(std::size_t size)
{
    count(__builtin_return_address(0));
    return HEAP_COUNT_MALLOC(size);
}

extern "C" HEAP_COUNT_UNCHECKED void* calloc(std::size_t n, std::size_t size)
{
    count(__builtin_return_address(0));
    return HEAP_COUNT_CALLOC(n, size);
}

extern "C" HEAP_COUNT_UNCHECKED void* realloc(void* p, std::size_t size)
{
    count(__builtin_return_address(0));
    return HEAP_COUNT_REALLOC(p, size);
}

namespace orvo::test {

long heapAllocations() { return allocations.load(std::memory_order_relaxed); }

long programHeapAllocations() { return programAllocations; }

bool heapCountSeesOperatorNew()
{
#ifdef HEAP_COUNT_ASAN
    return false;
#else
    return true;
#endif
}

} // namespace orvo::test
