/*
 * Counts one thread's heap allocations by replacing the allocation functions, or operator new
 * under a sanitizer, with versions that call noteAllocation and then forward. The state is shared
 * by the whole process, so there is one watch at a time: starting another restarts the count and
 * moves it to the calling thread, and ending an inner watch ends the outer one too. The count
 * stays readable after watching stops.
 */
#include "AllocationGuard.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <new>
#include <thread>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define ORVEX_UNDER_SANITIZER 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define ORVEX_UNDER_SANITIZER 1
#endif

namespace
{
// Constant-initialised to false, so allocations made before static constructors run are passed
// over.
std::atomic<bool> watching { false };
std::atomic<std::thread::id> watchedThread {};
std::atomic<std::size_t> allocationCount { 0 };
std::atomic<bool> trapOnAllocation { false };

// Must not allocate, or it would call itself through malloc. Relaxed loads are enough because the
// watched thread set these values itself and sees its own writes in order.
void noteAllocation() noexcept
{
    if (watching.load (std::memory_order_relaxed)
        && watchedThread.load (std::memory_order_relaxed) == std::this_thread::get_id())
    {
        allocationCount.fetch_add (1, std::memory_order_relaxed);
        // Run a test under gdb with ORVEX_ALLOCATION_TRAP=1 to stop at the offending allocation.
        if (trapOnAllocation.load (std::memory_order_relaxed))
            std::raise (SIGTRAP);
    }
}
} // namespace

namespace AllocationGuard
{
std::size_t count() noexcept { return allocationCount.load(); }

void watchThisThread() noexcept
{
    allocationCount = 0;
    trapOnAllocation = std::getenv ("ORVEX_ALLOCATION_TRAP") != nullptr;
    watchedThread = std::this_thread::get_id();
    // Raised last, so a fresh watch has its count, trap and thread in place first.
    watching = true;
}

void stopWatching() noexcept { watching = false; }

ScopedAllocationWatch::ScopedAllocationWatch() noexcept { watchThisThread(); }
ScopedAllocationWatch::~ScopedAllocationWatch() { stopWatching(); }
} // namespace AllocationGuard

#if ! ORVEX_UNDER_SANITIZER
// Interpose the C allocator itself: operator new, juce::HeapBlock and C
// libraries all end up here, so every kind of heap allocation is counted.
extern "C"
{
// glibc's own entry points; forwarding to the plain names would recurse into the replacements
// below.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);

void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (n, size);
}

// Counts one allocation per call, even when the block shrinks or stays where it is.
void* realloc (void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    // With 8-byte pointers, 4 fails the first test; 24 passes it but fails the second, as 24 & 23
    // is 16. Errors are returned and out is left untouched.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}
#else
// Sanitizers own the C allocator; count through operator new only.
void* operator new (std::size_t size)
{
    noteAllocation();
    // malloc may return null for size 0, which would look like a failure, so one byte is
    // requested.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
// Memory from the operators above comes from malloc, so each delete form must hand it to free.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
#endif
