#pragma once

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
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
