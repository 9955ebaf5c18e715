// The orvo executable's allocation counter: these definitions take the
// place of the C library's malloc, calloc and realloc and of operator new for
// the whole program, forward to the C library's allocator, and count a call
// when it comes from the executable's own code. Linked into orvo only.

#include "benchmark/HeapCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
}

// The bounds of the executable's own code, from the linker.
extern "C" char __executable_start;
extern "C" char etext;

namespace {

inline void countFrom(const void* caller)
{
    if (orvo::HeapCounter::counting() && caller >= &__executable_start && caller < &etext)
        orvo::HeapCounter::count();
}

[[gnu::noinline]] void* allocate(std::size_t size, const void* caller)
{
    countFrom(caller);
    for (;;) {
        if (void* p = __libc_malloc(size ? size : 1))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

struct Install {
    Install() { orvo::HeapCounter::markInstalled(); }
} install;

} // namespace

extern "C" void* malloc(std::size_t size)
{
    countFrom(__builtin_return_address(0));
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t n, std::size_t size)
{
    countFrom(__builtin_return_address(0));
    return __libc_calloc(n, size);
}

extern "C" void* realloc(void* p, std::size_t size)
{
    countFrom(__builtin_return_address(0));
    return __libc_realloc(p, size);
}

// operator new is called from the code that wants the memory (inlined
// standard containers in our code, LLVM inside the GL driver), so it counts
// by its own caller, not by the malloc call it makes.
[[gnu::noinline]] void* operator new(std::size_t size) { return allocate(size, __builtin_return_address(0)); }
[[gnu::noinline]] void* operator new[](std::size_t size) { return allocate(size, __builtin_return_address(0)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
