// Times the plate model making one response on one thread, for every plate at 1, 3.7 and 8 s
// (48 kHz), and the memory it takes while doing so.
//   irs_synthesis_bench [runs]
// Time: wall and thread CPU time of renderResponse, medians of `runs` interleaved runs.
// Memory: each response is made once more in a child forked for it alone; the child reads its
// resident set (VmRSS) before and its peak (VmHWM, which starts at the resident set at the fork)
// after, and the difference is the peak extra memory of that synthesis.
#include "PlateIrGenerator.h"
#include "bench/support/Measures.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace catalogue = orvex::catalogue;

double statusMegabytes (const char* field)
{
    std::ifstream status ("/proc/self/status");
    const std::string prefix = std::string (field) + ":";
    for (std::string line; std::getline (status, line);)
        if (line.rfind (prefix, 0) == 0)
            return std::atof (line.c_str() + prefix.size()) / 1024.0;
    return -1.0;
}

// The peak memory, in MB, that making the response adds to a process; negative on failure.
double peakExtraMegabytes (catalogue::ResponseKey key)
{
    int fds[2];
    if (pipe (fds) != 0)
        return -1.0;
    const pid_t child = fork();
    if (child == 0)
    {
        close (fds[0]);
        const double before = statusMegabytes ("VmRSS");
        const auto made = orvex::plate::renderResponse (key);
        const double extra = made.wav.empty() ? -1.0 : statusMegabytes ("VmHWM") - before;
        const bool written = write (fds[1], &extra, sizeof extra) == (ssize_t) sizeof extra;
        _exit (written ? 0 : 1);
    }
    close (fds[1]);
    double extra = -1.0;
    if (child < 0 || read (fds[0], &extra, sizeof extra) != (ssize_t) sizeof extra)
        extra = -1.0;
    close (fds[0]);
    if (child > 0)
        waitpid (child, nullptr, 0);
    return extra;
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main (int argc, char** argv)
{
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3;
    std::string load;
    std::getline (std::ifstream ("/proc/loadavg"), load);
    std::printf ("hardware threads: %u, runs per figure: %d (medians), load average: %s\n",
                 std::thread::hardware_concurrency(), runs, load.c_str());
    std::printf ("targets: at most 1.0 s for 8 s, at most 0.25 s for 1 s, peak extra memory at most 60 MB\n\n");

    const int times[] { 100, 370, 800 };
    std::vector<catalogue::ResponseKey> keys;
    for (int centiseconds : times)
        for (int plate = 0; plate < catalogue::numPlates; ++plate)
            keys.push_back ({ plate, centiseconds });

    // Measured in the children first, while this process has made nothing yet.
    std::vector<double> memory;
    for (const auto& key : keys)
        memory.push_back (peakExtraMegabytes (key));

    std::vector<std::vector<double>> wall (keys.size()), cpu (keys.size());
    for (int run = 0; run < runs; ++run)
    {
        for (size_t i = 0; i < keys.size(); ++i)
        {
            const double wallStart = bench::wallMicroseconds(), cpuStart = bench::threadMicroseconds();
            const auto made = orvex::plate::renderResponse (keys[i]);
            cpu[i].push_back ((bench::threadMicroseconds() - cpuStart) * 1.0e-6);
            wall[i].push_back ((bench::wallMicroseconds() - wallStart) * 1.0e-6);
            if (made.wav.empty())
                return 1;
        }
    }

    std::printf ("%-26s %10s %10s %8s %12s\n", "response", "wall (s)", "cpu (s)", "frames", "extra (MB)");
    double largest = 0.0;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const std::string name = std::string (catalogue::plateNames[(size_t) keys[i].plate]) + " "
                                 + std::to_string (keys[i].seconds()).substr (0, 4) + " s";
        std::printf ("%-26s %10.3f %10.3f %8d %12.1f\n", name.c_str(), median (wall[i]), median (cpu[i]),
                     catalogue::responseFrames (keys[i]), memory[i]);
        largest = std::max (largest, memory[i]);
    }
    std::printf ("\nlargest peak extra memory: %.1f MB\n", largest);
    return 0;
}
