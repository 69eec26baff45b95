// Measures the CPU cost of OrvexPlateProcessor::processBlock per second
// of stereo audio, next to the cost of its four convolvers alone fed the same
// way, in one run; and the spread of single 64-sample callbacks.
//
//   engine_bench [seconds-per-measurement [rate ...]]

#include "dsp/Convolution.h"
#include "plugin/OrvexPlateProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// CPU time of this thread: other work on the shared machine does not count.
double threadMicroseconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec * 1.0e6 + (double) ts.tv_nsec * 1.0e-3;
}

std::vector<float> noise (size_t length, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-0.3f, 0.3f);
    std::vector<float> x (length);
    for (auto& v : x)
        v = d (rng);
    return x;
}

// The reverb core without the chain: two head and two tail convolvers with a
// decaying-noise response, fed on every `factor`-th host sample as the
// processor feeds them.
struct ConvolutionOnly
{
    Convolution<float, 512, 4> headLeft, headRight;
    Convolution<float, 512, 686> tailLeft, tailRight;
    unsigned factor = 1;
    unsigned counter = 0;

    explicit ConvolutionOnly (unsigned f) : factor (f)
    {
        // Tails half a block out of phase with the heads, as in the processor.
        tailLeft.reset (256);
        tailRight.reset (256);
        std::mt19937 rng (3);
        std::normal_distribution<float> d;
        std::array<float, 512> partition {};
        for (size_t k = 0; k < 690; ++k)
        {
            for (size_t i = 0; i < partition.size(); ++i)
                partition[i] = 0.1f * std::exp (-6.9f * float (k * 512 + i) / 144000.0f) * d (rng);
            if (k < 4)
            {
                headLeft.load_partition (k, partition);
                headRight.load_partition (k, partition);
            }
            else
            {
                tailLeft.load_partition (k - 4, partition);
                tailRight.load_partition (k - 4, partition);
            }
        }
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        float* l = buffer.getWritePointer (0);
        float* r = buffer.getWritePointer (1);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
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

struct Timing
{
    double cpuPerSecond = 0.0; // seconds of processing per second of audio
    double pairedRatio = 0.0;  // median over chunk pairs of chain time / convolution time
    double meanCallback = 0.0, p99Callback = 0.0, maxCallback = 0.0; // microseconds
};

// Callback times of one contender.
struct Record
{
    std::vector<double> callbacks;
    std::vector<double> chunks; // time of each chunk
    double sum = 0.0;

    Timing timing (int blockSize, double sampleRate)
    {
        Timing t;
        t.cpuPerSecond = sum * 1.0e-6 / ((double) (callbacks.size() * (size_t) blockSize) / sampleRate);
        t.meanCallback = sum / (double) callbacks.size();
        std::sort (callbacks.begin(), callbacks.end());
        t.p99Callback = callbacks[(size_t) (0.99 * (double) (callbacks.size() - 1))];
        t.maxCallback = callbacks.back();
        return t;
    }
};

// Feeds `seconds` of audio to each contender in blocks, alternating between
// them every few thousand samples so that both meet the same conditions on
// the shared machine, and times every callback.
template <typename Chain, typename Conv>
std::pair<Timing, Timing> measure (Chain&& chain, Conv&& conv, double sampleRate, int blockSize, double seconds,
                                   const std::vector<float>& source)
{
    constexpr size_t chunk = 8192;
    const auto total = static_cast<size_t> (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    Record records[2];
    size_t position = 0;

    auto run = [&] (auto& process, Record& record, size_t from) {
        double chunkTime = 0.0;
        for (size_t done = 0; done + (size_t) blockSize <= chunk; done += (size_t) blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, source[(from + done + (size_t) i + (size_t) ch * 7919) % source.size()]);
            const double start = threadMicroseconds();
            process (buffer);
            const double us = threadMicroseconds() - start;
            record.callbacks.push_back (us);
            record.sum += us;
            chunkTime += us;
        }
        record.chunks.push_back (chunkTime);
    };

    for (; position < total; position += chunk)
    {
        run (chain, records[0], position);
        run (conv, records[1], position);
    }
    // The two contenders' chunks alternate, so each pair met nearly the same
    // conditions; the median of the pairs' ratios is little moved by bursts of
    // other work on the machine, which the ratio of the totals takes in.
    std::vector<double> ratios;
    for (size_t i = 0; i < records[0].chunks.size(); ++i)
        ratios.push_back (records[0].chunks[i] / records[1].chunks[i]);
    std::nth_element (ratios.begin(), ratios.begin() + (std::ptrdiff_t) (ratios.size() / 2), ratios.end());

    auto chainTiming = records[0].timing (blockSize, sampleRate);
    chainTiming.pairedRatio = ratios[ratios.size() / 2];
    return { chainTiming, records[1].timing (blockSize, sampleRate) };
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 5.0;
    std::vector<double> rates;
    for (int i = 2; i < argc; ++i)
        rates.push_back (std::atof (argv[i]));
    if (rates.empty())
        rates = { 44100.0, 48000.0, 96000.0 };

    // The processor creates preset folders under the user's documents: keep them out of the real home.
    char pattern[] = "/tmp/orvex-engine-bench-XXXXXX";
    const char* home = mkdtemp (pattern);
    if (home == nullptr)
        return 1;
    setenv ("HOME", home, 1);
    setenv ("XDG_CONFIG_HOME", (std::string (home) + "/.config").c_str(), 1);
    setenv ("XDG_DOCUMENTS_DIR", (std::string (home) + "/Documents").c_str(), 1);

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const auto source = noise (1 << 20, 11);
        juce::MidiBuffer midi;

        std::printf ("Engine benchmark: %.1f s of stereo noise per measurement, thread CPU time, chain and convolution alternating\n\n", seconds);
        std::printf ("%-8s %-6s %14s %14s %8s %8s | %10s %10s %10s %9s | %14s\n", "rate", "block", "chain CPU/s",
                     "conv CPU/s", "ratio", "paired", "mean us", "p99 us", "max us", "p99/mean", "conv p99/mean");

        for (const double rate : rates)
        {
            auto processor = std::make_unique<OrvexPlateProcessor>();
            processor->prepareToPlay (rate, 512);
            const unsigned factor = rate >= 80000.0 ? (unsigned) std::exp2 (std::floor (std::log2 (rate / 40000.0))) : 1u;
            auto convolution = std::make_unique<ConvolutionOnly> (factor);
            auto chainProcess = [&] (juce::AudioBuffer<float>& b) { processor->processBlock (b, midi); };
            auto convProcess = [&] (juce::AudioBuffer<float>& b) { convolution->process (b); };

            // Complete the staged loading of the response before timing.
            measure (chainProcess, convProcess, rate, 512, 2.5, source);

            for (const int block : { 512, 64 })
            {
                const auto [chain, conv] = measure (chainProcess, convProcess, rate, block, seconds, source);
                std::printf ("%-8.0f %-6d %13.3f%% %13.3f%% %8.3f %8.3f | %10.2f %10.2f %10.2f %9.2f | %14.2f\n", rate, block,
                             100.0 * chain.cpuPerSecond, 100.0 * conv.cpuPerSecond, chain.cpuPerSecond / conv.cpuPerSecond,
                             chain.pairedRatio,
                             chain.meanCallback, chain.p99Callback, chain.maxCallback, chain.p99Callback / chain.meanCallback,
                             conv.p99Callback / conv.meanCallback);
            }
        }
        std::printf ("\nratio: total chain time / total convolution time; paired: median over alternating chunk pairs.\n"
                     "Targets: chain <= 1.3x its convolution alone; p99 of a 64-sample callback <= 2.5x the mean.\n");
    }
    std::filesystem::remove_all (home);
    return 0;
}
