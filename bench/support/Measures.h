#pragma once

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sys/mman.h>
#include <string>
#include <vector>

// What the benches measure with: clocks in microseconds, resident memory, and the
// same reproducible noise for every engine they compare.
namespace bench
{
inline double clockMicroseconds (clockid_t clock)
{
    timespec ts {};
    clock_gettime (clock, &ts);
    return (double) ts.tv_sec * 1.0e6 + (double) ts.tv_nsec * 1.0e-3;
}

// CPU time of this thread: other work on the shared machine does not count.
inline double threadMicroseconds() { return clockMicroseconds (CLOCK_THREAD_CPUTIME_ID); }
inline double processMicroseconds() { return clockMicroseconds (CLOCK_PROCESS_CPUTIME_ID); }
inline double wallMicroseconds() { return clockMicroseconds (CLOCK_MONOTONIC); }

// VmRSS of this process.
inline double residentMegabytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::atof (line.c_str() + 6) / 1024.0;
    return 0.0;
}

// What this machine takes to bring fresh memory into use (the first write to each page),
// in ms per MB: a prepare that must touch N MB of new state cannot take less than N times
// this. Measured over 16 MB, best of three.
inline double firstTouchMillisecondsPerMegabyte()
{
    constexpr std::size_t bytes = 16u << 20;
    double best = 1.0e30;
    for (int run = 0; run < 3; ++run)
    {
        // Straight from the system: memory a malloc recycles may have been touched already.
        void* pages = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            return 0.0;
        auto* memory = static_cast<volatile char*> (pages);
        const double start = wallMicroseconds();
        for (std::size_t i = 0; i < bytes; i += 4096)
            memory[i] = 1;
        best = std::min (best, (wallMicroseconds() - start) / 1000.0 / 16.0);
        munmap (pages, bytes);
    }
    return best;
}

inline std::vector<float> noise (size_t length, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-0.3f, 0.3f);
    std::vector<float> x (length);
    for (auto& v : x)
        v = d (rng);
    return x;
}
} // namespace bench
