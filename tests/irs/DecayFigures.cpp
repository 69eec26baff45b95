// Writes the measured decay times of the responses the plate model makes, for the picture in
// docs/plate-synthesis.md (docs/continuous-decay.gp draws it):
//   mid-decay.csv     asked time, then each plate's mid-band T30 (every 0.25 s from 1 to 8 s)
//   octave-decay.csv  octave centre, then each plate's T30 in that octave at 2.5 s
//   irs_decay_figures <folder>
// Every figure is measured on the made response; the output is the same on every run.
#include "IrAnalysis.h"

#include "PlateIrGenerator.h"

#include <atomic>
#include <iterator>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace catalogue = orvex::catalogue;

constexpr double octaves[] { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };
constexpr int numOctaves = (int) std::size (octaves);

irtest::StereoWav made (catalogue::ResponseKey key)
{
    return irtest::parseWav24 (orvex::plate::renderResponse (key).wav);
}

FILE* openCsv (const std::string& path, const char* firstColumn)
{
    FILE* csv = std::fopen (path.c_str(), "w");
    if (csv == nullptr)
        return nullptr;
    std::fprintf (csv, "%s", firstColumn);
    for (const char* plate : catalogue::plateNames)
        std::fprintf (csv, ",%s", plate);
    std::fprintf (csv, "\n");
    return csv;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];

    std::vector<int> grid;
    for (int centiseconds = catalogue::shortestCentiseconds; centiseconds <= catalogue::longestCentiseconds; centiseconds += 25)
        grid.push_back (centiseconds);

    // Jobs: every plate at every time of the grid, then every plate's octaves at 2.5 s.
    const int midJobs = (int) grid.size() * catalogue::numPlates;
    const int jobs = midJobs + catalogue::numPlates;
    std::vector<double> midDecays ((size_t) midJobs);
    std::vector<double> octaveDecays ((size_t) catalogue::numPlates * numOctaves);

    std::atomic<int> next { 0 };
    auto work = [&]
    {
        for (int job = next++; job < jobs; job = next++)
        {
            if (job < midJobs)
            {
                const auto wav = made ({ job % catalogue::numPlates, grid[(size_t) (job / catalogue::numPlates)] });
                midDecays[(size_t) job] = irtest::ImpulseResponseAnalysis (wav.left, wav.right, wav.sampleRate).midBandDecay();
                continue;
            }
            const int plate = job - midJobs;
            const auto wav = made ({ plate, 250 });
            const irtest::ImpulseResponseAnalysis analysis (wav.left, wav.right, wav.sampleRate);
            for (int i = 0; i < numOctaves; ++i)
                octaveDecays[(size_t) (plate * numOctaves + i)] = analysis.bandDecay (octaves[i]);
        }
    };
    std::thread other (work);
    work();
    other.join();

    FILE* mid = openCsv (folder + "/mid-decay.csv", "asked (s)");
    FILE* octave = openCsv (folder + "/octave-decay.csv", "octave (Hz)");
    if (mid == nullptr || octave == nullptr)
    {
        std::fprintf (stderr, "irs_decay_figures: cannot write into %s\n", folder.c_str());
        return 1;
    }
    for (size_t t = 0; t < grid.size(); ++t)
    {
        std::fprintf (mid, "%.2f", grid[t] / 100.0);
        for (int plate = 0; plate < catalogue::numPlates; ++plate)
            std::fprintf (mid, ",%.4f", midDecays[t * catalogue::numPlates + (size_t) plate]);
        std::fprintf (mid, "\n");
    }
    for (int i = 0; i < numOctaves; ++i)
    {
        std::fprintf (octave, "%.0f", octaves[i]);
        for (int plate = 0; plate < catalogue::numPlates; ++plate)
            std::fprintf (octave, ",%.4f", octaveDecays[(size_t) (plate * numOctaves + i)]);
        std::fprintf (octave, "\n");
    }
    std::fclose (mid);
    std::fclose (octave);
    return 0;
}
