#pragma once

#include <cstddef>

// Counts heap allocations made on one watched thread. Tests wrap the calls that
// must not allocate (an audio callback, a convolver's processing) in a
// ScopedAllocationWatch and check the count afterwards.
namespace AllocationGuard
{
// Allocations made on the watched thread since watching started.
std::size_t count() noexcept;

class ScopedAllocationWatch
{
public:
    // Watches the calling thread until destruction; restarts the count.
    ScopedAllocationWatch() noexcept;
    ~ScopedAllocationWatch();
    std::size_t allocations() const noexcept { return count(); }

    ScopedAllocationWatch (const ScopedAllocationWatch&) = delete;
    ScopedAllocationWatch& operator= (const ScopedAllocationWatch&) = delete;
};

// Watches whichever thread calls begin() (e.g. the first audio callback) until end().
void watchThisThread() noexcept;
void stopWatching() noexcept;
} // namespace AllocationGuard
