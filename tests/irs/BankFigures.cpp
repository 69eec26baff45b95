// Prints the measured figures of every file of a rendered bank, one row per file, and the
// pairs of plates that fail to stay distinct at a decay time.
//   irs_bank_figures [folder]   (default: the build's own files)
#include "ExpectedBank.h"
#include "IrAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace irtest;

namespace
{
// The order matters: main picks octaves by position, so 2 and 3 are the 500 Hz and 1 kHz mid band,
// 4 is 2 kHz and 6 is 8 kHz.
constexpr double octaves[] { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };

// One file's values, both vectors in the order of octaves: decay times in seconds, and levels in
// dB over the first 50 ms.
struct Character
{
    std::vector<double> decays, onsetLevels;
};

// Two octaves must differ in the same measure; one differing decay plus one differing level is not
// enough.
bool distinct (const Character& a, const Character& b)
{
    int decayDifferences = 0, levelDifferences = 0;
    for (size_t i = 0; i < a.decays.size(); ++i)
    {
        // The difference is relative to b: 2.3 s against 2.0 s gives 0.15 and counts, 2.1 s
        // against 2.0 s gives 0.05 and does not.
        if (std::abs (a.decays[i] / b.decays[i] - 1.0) > 0.1)
            ++decayDifferences;
        if (std::abs (a.onsetLevels[i] - b.onsetLevels[i]) > 2.0)
            ++levelDifferences;
    }
    return decayDifferences >= 2 || levelDifferences >= 2;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ORVEX_IR_DIR;
    std::printf ("%-30s %6s %6s %5s %7s %7s %6s %6s %6s %6s %7s %6s %6s %6s %6s\n", "file", "Tmid/n", "T125/m",
                 "hi<", "flutter", "at ms", "peaks", "top1%", "ed0.9", "corr", "rms50", "peak", "a8k", "a2k", "a1k");
    std::vector<Character> characters;
    for (const auto& ir : expectedBank())
    {
        const auto wav = parseWav24 (readFileBytes (folder + "/" + ir.fileName));
        if (! wav.valid)
        {
            // Stops before the later tables, which need an entry in characters for every file of
            // the bank, at the same index.
            std::printf ("%-30s unreadable\n", ir.fileName);
            return 1;
        }
        const double fs = wav.sampleRate;
        ImpulseResponseAnalysis analysis (wav.left, wav.right, fs);
        const auto onset = onsetIndex (wav.left, wav.right, fs);
        const auto flutterFigure = flutter (wav.left, wav.right, fs, onset);
        const auto tail = lateTailSpectrum (wav.left, wav.right, fs, onset, ir.nominalSeconds);

        Character character;
        for (double band : octaves)
            character.decays.push_back (analysis.bandDecay (band));
        for (double band : octaves)
            character.onsetLevels.push_back (analysis.bandLevelDb (band, 0.05));
        characters.push_back (character);
        // Mean of the 500 Hz and 1 kHz decays: 2.4 s and 2.6 s give 2.5 s, printed as 1.000 for a
        // nominal 2.5 s.
        const double mid = 0.5 * (character.decays[2] + character.decays[3]);
        const bool highsShorter = character.decays[6] < character.decays[4] && character.decays[4] < mid;

        double peak = 0.0, early = 0.0;
        // Counted from the start of the file, not from the onset: 2400 frames at 48 kHz.
        const size_t earlyCount = (size_t) std::lround (0.05 * fs);
        for (size_t i = 0; i < wav.left.size(); ++i)
        {
            peak = std::max ({ peak, std::abs (wav.left[i]), std::abs (wav.right[i]) });
            if (i < earlyCount)
                early += wav.left[i] * wav.left[i] + wav.right[i] * wav.right[i];
        }
        // The energy sums two channels, hence the division by twice the frame count. It is a power
        // and takes 10 log10, while the peak is an amplitude and takes 20 log10: a steady 0.1 in
        // both channels reads -20 dB in each column.
        std::printf ("%-30s %6.3f %6.3f %5s %7.3f %7.1f %6d %6.3f %6.1f %6.3f %7.2f %6.2f %6.2f %6.2f %6.2f\n", ir.fileName,
                     mid / ir.nominalSeconds, character.decays[0] / mid, highsShorter ? "yes" : "NO",
                     flutterFigure.peak, 1000.0 * flutterFigure.lagSeconds, tail.narrowPeaks, tail.topBinsShare,
                     1000.0 * echoDensityReach (wav.left, wav.right, fs, onset), analysis.correlation(),
                     10.0 * std::log10 (early / (2.0 * (double) earlyCount)), 20.0 * std::log10 (peak),
                     1000.0 * analysis.bandArrival (8000.0, onset), 1000.0 * analysis.bandArrival (2000.0, onset),
                     1000.0 * analysis.bandArrival (1000.0, onset));
        std::fflush (stdout);
    }

    std::printf ("\n%-30s %-55s %s\n", "file", "octave T30, 125 Hz .. 8 kHz (s)", "first 50 ms, octave levels (dB)");
    for (size_t i = 0; i < characters.size(); ++i)
    {
        std::printf ("%-30s", expectedBank()[i].fileName);
        for (double t : characters[i].decays)
            std::printf (" %6.2f", t);
        std::printf ("  ");
        for (double l : characters[i].onsetLevels)
            std::printf (" %6.1f", l);
        std::printf ("\n");
    }

    // Files lie seven to a plate, so plate 3 at time 2 is index 23, Open Large 2.5 sec. Keeping b
    // below a compares each pair once, 10 per decay time.
    int failures = 0;
    for (int time = 0; time < 7; ++time)
        for (int a = 0; a < 5; ++a)
            for (int b = 0; b < a; ++b)
                if (! distinct (characters[(size_t) (a * 7 + time)], characters[(size_t) (b * 7 + time)]))
                {
                    std::printf ("not distinct: %s and %s\n", expectedBank()[(size_t) (a * 7 + time)].fileName,
                                 expectedBank()[(size_t) (b * 7 + time)].fileName);
                    ++failures;
                }
    // The count is only reported; pairs that are not distinct leave the exit code at 0.
    std::printf ("%d pairs not distinct\n", failures);
    return 0;
}
