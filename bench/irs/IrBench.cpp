// Times the decoding of bank entries (the longest alone, as a first instance selecting it
// decodes it, and every entry in turn, at 44.1 and 48 kHz) and the rendering of all 35 plate
// files (one thread against two).
// Figures are wall and process CPU time, medians of interleaved runs, with their ratios.
//   irs_bench [runs]
#include "ImpulseResponseBankProbe.h"

using orvex::ResponseKey;

#include "PlateIrGenerator.h"
#include "bench/support/Measures.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <memory>
#include <thread>
#include <vector>

namespace
{
struct Timing
{
    double wall, cpu; // seconds
};

Timing timed (const std::function<void()>& work)
{
    const double wallStart = bench::wallMicroseconds();
    const double cpuStart = bench::processMicroseconds();
    work();
    return { (bench::wallMicroseconds() - wallStart) * 1.0e-6, (bench::processMicroseconds() - cpuStart) * 1.0e-6 };
}

Timing median (std::vector<Timing> runs)
{
    auto middle = [&] (auto field)
    {
        std::vector<double> v;
        for (const auto& r : runs)
            v.push_back (r.*field);
        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    };
    return { middle (&Timing::wall), middle (&Timing::cpu) };
}

void report (const char* what, Timing single, Timing threaded, const char* target)
{
    std::printf ("%-28s one thread: wall %7.3f s  cpu %7.3f s | threaded: wall %7.3f s  cpu %7.3f s | wall ratio %.2f (%s)\n",
                 what, single.wall, single.cpu, threaded.wall, threaded.cpu, threaded.wall / single.wall, target);
}
} // namespace

int main (int argc, char** argv)
{
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3;
    const juce::ScopedJuceInitialiser_GUI juce;
    std::string load;
    std::getline (std::ifstream ("/proc/loadavg"), load);
    std::printf ("hardware threads: %u, runs per figure: %d (medians), load average: %s\n",
                 std::thread::hardware_concurrency(), runs, load.c_str());

    using Bank = ImpulseResponseBankProbe::Bank;
    for (double rate : { 44100.0, 48000.0 })
    {
        std::vector<Timing> single, threaded; // one entry, every entry
        for (int i = 0; i < runs; ++i)
        {
            // The longest entry alone (what a first instance decodes), and every entry in turn.
            single.push_back (timed ([&] { Bank (rate).load (ResponseKey::ofStep (2, 6)); }));
            threaded.push_back (timed ([&] {
                Bank bank (rate);
                for (int plate = 0; plate < orvex::catalogue::numPlates; ++plate)
                    for (int time = 0; time < orvex::catalogue::numTimes; ++time)
                        bank.load (ResponseKey::ofStep (plate, time));
            }));
        }
        const auto one = median (single), all = median (threaded);
        std::printf ("decoding at %.1f kHz: EMT 8 s alone wall %.3f s cpu %.3f s | all 35 entries in turn wall %.3f s cpu %.3f s\n",
                     rate / 1000.0, one.wall, one.cpu, all.wall, all.cpu);
    }

    const auto folder = std::filesystem::temp_directory_path() / ("orvex-irs-bench-" + std::to_string (::getpid()));
    std::filesystem::create_directories (folder);
    const auto one = timed ([&] { orvex::plate::generateBank (folder.string(), 1); });
    const auto two = timed ([&] { orvex::plate::generateBank (folder.string(), 2); });
    std::filesystem::remove_all (folder);
    report ("render all 35 plates", one, two, "target: threaded wall < 30 s");
    return 0;
}
