// Measures the CPU cost of the whole engine (orvex::ReverbEngine) per second of stereo
// audio, next to its reverb core alone (convolvers, alignment, vibrato) and to the
// uniformly partitioned convolution the engine had before, all fed the same way in one
// run; and the spread of single 64-sample callbacks of the engine.
//
//   engine_bench [seconds-per-measurement [rate ...]]

#include "tests/support/UniformResponse.h"
#include "tests/support/Convolution.h"
#include "dsp/FFT.h"
#include "bench/support/Measures.h"
#include "engine/ReverbEngine.h"

using orvex::ResponseKey;

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

using namespace orvex;

namespace
{
using namespace bench;

double percentile (std::vector<double> v, double p)
{
    std::sort (v.begin(), v.end());
    return v[(size_t) (p * (double) (v.size() - 1))];
}

double mean (const std::vector<double>& v)
{
    double s = 0.0;
    for (double x : v)
        s += x;
    return s / (double) v.size();
}

// The uniformly partitioned convolution of the engine before: two heads of 4 and two
// tails of 686 partitions of 512 samples, fed every `factor`-th host sample.
struct UniformConvolution
{
    UniformHead headLeft, headRight;
    UniformTail tailLeft, tailRight;
    unsigned factor = 1, counter = 0;

    UniformConvolution (unsigned f, orvex::ImpulseResponseBank& bank) : factor (f)
    {
        tailLeft.reset (256);
        tailRight.reset (256);
        const auto& left = bank.load (ResponseKey::ofStep (2, 6))->left;
        const auto& right = bank.load (ResponseKey::ofStep (2, 6))->right;
        loadUniform (headLeft, tailLeft, left);
        loadUniform (headRight, tailRight, right);
    }

    void process (float* l, float* r, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            if (counter == 0)
            {
                const float hl = headLeft.processed (l[i]), hr = headRight.processed (r[i]);
                l[i] = hl + tailLeft.processed (l[i]);
                r[i] = hr + tailRight.processed (r[i]);
            }
            if (++counter >= factor)
                counter = 0;
        }
    }
};

struct Contender
{
    const char* name;
    std::function<void (float*, float*, int)> process;
    std::vector<double> callbacks;
    std::vector<double> chunks;
};

// Feeds `seconds` of audio to each contender in blocks, alternating between them every
// 16,384 samples (one period of the engine's work schedule) so that all meet the same
// conditions on the shared machine, and times every callback.
void measure (std::vector<Contender>& contenders, double rate, int blockSize, double seconds, const std::vector<float>& source)
{
    constexpr size_t chunk = 16384;
    const auto total = static_cast<size_t> (seconds * rate);
    std::vector<float> l ((size_t) blockSize), r ((size_t) blockSize);
    for (auto& c : contenders)
    {
        c.callbacks.clear();
        c.chunks.clear();
    }
    for (size_t position = 0; position < total; position += chunk)
        for (auto& c : contenders)
        {
            double chunkTime = 0.0;
            for (size_t done = 0; done + (size_t) blockSize <= chunk; done += (size_t) blockSize)
            {
                for (size_t i = 0; i < (size_t) blockSize; ++i)
                {
                    l[i] = source[(position + done + i) % source.size()];
                    r[i] = source[(position + done + i + 7919) % source.size()];
                }
                const double start = threadMicroseconds();
                c.process (l.data(), r.data(), blockSize);
                const double us = threadMicroseconds() - start;
                c.callbacks.push_back (us);
                chunkTime += us;
            }
            c.chunks.push_back (chunkTime);
        }
}

double cpuShare (const Contender& c, int blockSize, double rate)
{
    double sum = 0.0;
    for (double us : c.callbacks)
        sum += us;
    return sum * 1.0e-6 / ((double) (c.callbacks.size() * (size_t) blockSize) / rate);
}

// Median over alternating chunk pairs of a's time / b's: little moved by bursts of other work.
double pairedRatio (const Contender& a, const Contender& b)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < a.chunks.size(); ++i)
        ratios.push_back (a.chunks[i] / b.chunks[i]);
    return percentile (ratios, 0.5);
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 10.0;
    std::vector<double> rates;
    for (int i = 2; i < argc; ++i)
        rates.push_back (std::atof (argv[i]));
    if (rates.empty())
        rates = { 44100.0, 48000.0, 96000.0 };

    const auto source = noise (1 << 20, 11);
    std::printf ("Engine benchmark: %.1f s of stereo noise per measurement, thread CPU time, EMT 8 s, Mix 50 %%,\n"
                 "contenders alternating every 16,384 samples\n\n", seconds);

    for (const double rate : rates)
    {
        {
            // A further engine at a rate whose bank holds its selection: no decoding, only its own state.
            auto held = orvex::ImpulseResponseBank::shared (rate);
            const double before = residentMegabytes(), wall = wallMicroseconds(), cpu = threadMicroseconds();
            auto further = std::make_unique<orvex::ReverbEngine>();
            // As the plug-in prepares: the selected response is loaded here, not in the first block.
            further->prepare (rate, 512);
            further->setBlockTargets (orvex::ParameterValues::defaults());
            const double prepareWall = wallMicroseconds() - wall, prepareCpu = threadMicroseconds() - cpu;
            std::vector<float> l (512), r (512);
            const double firstBlock = threadMicroseconds();
            further->process (l.data(), r.data(), 512, orvex::ParameterValues::defaults());
            const double firstBlockMs = (threadMicroseconds() - firstBlock) / 1000.0;
            const double added = residentMegabytes() - before;
            // A host preparing it again at the same rate (as some do on every start).
            const double again = wallMicroseconds();
            further->prepare (rate, 512);
            further->setBlockTargets (orvex::ParameterValues::defaults());
            const double againMs = (wallMicroseconds() - again) / 1000.0;
            std::printf ("%.0f Hz: a further engine (bank decoded): prepare %.2f ms wall (%.2f ms CPU; first touch of its "
                         "%.1f MB alone takes %.2f ms here), first block %.2f ms, prepared again at this rate "
                         "%.2f ms\n",
                         rate, prepareWall / 1000.0, prepareCpu / 1000.0, added, added * firstTouchMillisecondsPerMegabyte(),
                         firstBlockMs, againMs);
        }
        auto values = orvex::ParameterValues::defaults();
        values[orvex::Parameter::plate] = 2.0f;
        values[orvex::Parameter::time] = 6.0f;
        values[orvex::Parameter::mix] = 0.5f;

        auto engine = std::make_unique<orvex::ReverbEngine>();
        engine->prepare (rate, 512);
        engine->setBlockTargets (values);
        auto bank = orvex::ImpulseResponseBank::shared (rate);
        auto core = std::make_unique<orvex::ReverbCore>();
        core->prepare ({ rate, orvex::ReverbCore::maxBlock }, bank);
        core->setTargets ({ true, 2.0f, 6.0f }, true);
        auto uniform = std::make_unique<UniformConvolution> ((unsigned) core->rate().factor, *bank);

        FFT<1024> fixedFFT;
        FFT<1024>::Buffer fixedBlock {};
        std::vector<Contender> contenders {
            { "engine", [&] (float* l, float* r, int n) { engine->process (l, r, n, values); }, {}, {} },
            { "core", [&] (float* l, float* r, int n) {
                 core->setTargets ({ true, 2.0f, 6.0f });
                 for (int start = 0; start < n; start += orvex::ReverbCore::maxBlock)
                 {
                     const int m = std::min (orvex::ReverbCore::maxBlock, n - start);
                     StereoSample s[orvex::ReverbCore::maxBlock];
                     for (int i = 0; i < m; ++i)
                         s[i] = { l[start + i], r[start + i] };
                     core->process (s, m);
                     for (int i = 0; i < m; ++i)
                     {
                         l[start + i] = s[i].left;
                         r[start + i] = s[i].right;
                     }
                 }
             }, {}, {} },
            { "uniform", [&] (float* l, float* r, int n) { uniform->process (l, r, n); }, {}, {} },
            // The same work in every callback, about the engine's mean at 64 samples: its
            // spread of callback times is the machine's own (interrupts, other processes).
            { "fixed", [&] (float* l, float*, int n) {
                 for (int i = 0; i < 4; ++i)
                 {
                     std::copy_n (l, n, fixedBlock.begin());
                     fixedFFT.forward (fixedBlock);
                     fixedFFT.inverse (fixedBlock);
                 }
             }, {}, {} },
        };

        // The first blocks select and load the response: not timed.
        measure (contenders, rate, 512, 0.5, source);

        measure (contenders, rate, 512, seconds, source);
        const double e = cpuShare (contenders[0], 512, rate), c = cpuShare (contenders[1], 512, rate),
                     u = cpuShare (contenders[2], 512, rate);
        std::printf ("%.0f Hz, 512-sample blocks: engine %.3f %% of a core, core alone %.3f %%, uniform convolution "
                     "%.3f %%\n  engine / core %.2f (paired %.2f); core / uniform %.2f (paired %.2f)\n",
                     rate, 100.0 * e, 100.0 * c, 100.0 * u, e / c, pairedRatio (contenders[0], contenders[1]), c / u,
                     pairedRatio (contenders[1], contenders[2]));

        measure (contenders, rate, 64, seconds, source);
        const auto& cb = contenders[0].callbacks;
        const double budget = 64.0 / rate * 1.0e6;
        // The work repeats every 16,384 samples: the least time of each place in that period
        // over the rounds is the callback's own work, without the machine's other load.
        const size_t perRound = 16384 / 64;
        std::vector<double> least (perRound, 1.0e30);
        for (size_t i = 0; i < cb.size(); ++i)
            least[i % perRound] = std::min (least[i % perRound], cb[i]);
        std::printf ("  64-sample blocks: engine mean %.1f us, p99 %.1f us, p99/mean %.2f (target <= 3), p99.9 %.1f us "
                     "= %.1f %% of the %.0f us budget (target <= 25 %%), max %.1f us\n"
                     "  work alone (least of each place over %zu rounds): mean %.1f us, p99/mean %.2f, p99.9 %.1f us "
                     "= %.1f %% of the budget\n",
                     mean (cb), percentile (cb, 0.99), percentile (cb, 0.99) / mean (cb), percentile (cb, 0.999),
                     100.0 * percentile (cb, 0.999) / budget, budget, percentile (cb, 1.0), cb.size() / perRound,
                     mean (least), percentile (least, 0.99) / mean (least), percentile (least, 0.999),
                     100.0 * percentile (least, 0.999) / budget);
        const auto& fixed = contenders[3].callbacks;
        std::printf ("  beside it, the same work in every callback: mean %.1f us, p99/mean %.2f (the machine's own spread)\n\n",
                     mean (fixed), percentile (fixed, 0.99) / mean (fixed));
    }
    return 0;
}
