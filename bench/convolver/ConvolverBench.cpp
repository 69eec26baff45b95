// Convolver benchmark. One stereo 353,280-tap response at 48 kHz, run through
//   ours   head Convolution<float, 512, 4> + tail Convolution<float, 512, 686>
//          per channel, fed per sample as the processor feeds them;
//   nu512, nu1024
//          head Convolution<float, 512, 4> per sample + tail
//          NonUniformConvolution (first partition 512 or 1024, largest 16384)
//          in host blocks, its output delayed to line up with the head's;
//   zita   zita-convolver, uniform 512-sample partitions, vector mode,
//          single-threaded (quantum = partition = 512, behind a block FIFO);
//   zita-nu4096, zita-nu8192
//          zita-convolver non-uniform: first partition 512, largest as named
//          (16384 is beyond its limit, Convproc::MAXPART);
//   nu1024-8k, nu1024-32k
//          nu1024 with largest partitions of 8,192 and 32,768;
//          its larger partitions run in its own threads, so all engines are
//          timed by the CPU time of the whole process;
//   juce   juce::dsp::Convolution with 512 samples of latency (uniform
//          512-sample partitions);
//   floor  the spectral multiply-accumulate loop alone, over all kernel and
//          history spectra once per 512 samples: the bytes every engine
//          must stream, with no transforms and no bookkeeping.
// Engines run in alternating rounds so that they share the machine's state.
// Prints CPU time per second of audio (512-sample host blocks) and the time
// of single 64-sample host callbacks, pooled and per place in the schedule.

#include "tests/support/UniformResponse.h"
#include "dsp/NonUniformConvolution.h"
#include "bench/support/Measures.h"

#include <juce_dsp/juce_dsp.h>
#include <zita-convolver.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace orvex;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr std::size_t partition = UniformHead::blockSize;
// The engine's former layout (tests/support/UniformResponse.h).
constexpr std::size_t headPartitions = UniformHead::partitions;
constexpr std::size_t tailPartitions = UniformTail::partitions;
static_assert (headPartitions + tailPartitions == formerPartitions);
constexpr std::size_t irLength = (headPartitions + tailPartitions) * partition; // 353,280
constexpr std::size_t spectrumSize = 2 * partition;

using Stereo = std::array<std::vector<float>, 2>;

using bench::threadMicroseconds;
using bench::wallMicroseconds;
// All threads of the process: zita-convolver's own threads included.
using bench::processMicroseconds;

// Decaying noise with a unit first tap (so each engine's latency shows as the
// position of its largest output sample).
Stereo makeResponse()
{
    std::mt19937 rng (42);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    Stereo ir;
    for (auto& channel : ir)
    {
        channel.resize (irLength);
        for (std::size_t n = 0; n < irLength; ++n)
            channel[n] = noise (rng) * static_cast<float> (std::exp (-static_cast<double> (n) / (1.2 * sampleRate)));
        channel[0] = 1.0f;
    }
    return ir;
}

class Engine
{
public:
    virtual ~Engine() = default;
    virtual void process (const float* const* in, float* const* out, std::size_t n) = 0;
};

class Ours final : public Engine
{
public:
    explicit Ours (const Stereo& ir)
    {
        for (std::size_t c = 0; c < 2; ++c)
        {
            auto& ch = channels[c];
            std::array<float, partition> samples {};
            for (std::size_t k = 0; k < headPartitions + tailPartitions; ++k)
            {
                std::copy_n (ir[c].begin() + static_cast<long> (k * partition), partition, samples.begin());
                if (k < headPartitions)
                    ch.head->loadPartition (k, samples);
                else
                    ch.tail->loadPartition (k - headPartitions, samples);
            }
        }
    }

    void process (const float* const* in, float* const* out, std::size_t n) override
    {
        auto& l = channels[0];
        auto& r = channels[1];
        for (std::size_t i = 0; i < n; ++i)
        {
            const float headL = l.head->processed (in[0][i]);
            const float headR = r.head->processed (in[1][i]);
            const float tailL = l.tail->processed (in[0][i]);
            const float tailR = r.tail->processed (in[1][i]);
            out[0][i] = headL + l.delayed (tailL);
            out[1][i] = headR + r.delayed (tailR);
        }
    }

private:
    struct Channel
    {
        std::unique_ptr<UniformHead> head = std::make_unique<UniformHead>();
        std::unique_ptr<UniformTail> tail = std::make_unique<UniformTail>();

        // The tail's part belongs four blocks after the head's.
        std::array<float, headPartitions * partition> delay {};
        std::size_t delayIndex = 0;

        float delayed (float x)
        {
            const float y = delay[delayIndex];
            delay[delayIndex] = x;
            delayIndex = (delayIndex + 1) % delay.size();
            return y;
        }
    };
    std::array<Channel, 2> channels;
};

// The head as in "ours"; the tail non-uniform, its extra latency (first - 512)
// taken out of the delay that lines the tail up behind the head.
class OursNonUniform final : public Engine
{
public:
    OursNonUniform (const Stereo& ir, std::size_t firstPartition, std::size_t largest = 16384)
    {
        for (std::size_t c = 0; c < 2; ++c)
        {
            auto& ch = channels[c];
            std::array<float, partition> samples {};
            for (std::size_t k = 0; k < headPartitions; ++k)
            {
                std::copy_n (ir[c].begin() + static_cast<long> (k * partition), partition, samples.begin());
                ch.head->loadPartition (k, samples);
            }
            constexpr std::size_t headLength = headPartitions * partition;
            ch.tail.prepare (irLength - headLength, firstPartition, largest);
            ch.tail.setKernel (ir[c].data() + headLength, irLength - headLength);
            // Block ends of the two tails and the head at different callbacks.
            ch.tail.reset (firstPartition / 4 + c * firstPartition / 2);
            ch.delay.assign (headLength - (firstPartition - partition), 0.0f);
        }
    }

    void process (const float* const* in, float* const* out, std::size_t n) override
    {
        for (std::size_t c = 0; c < 2; ++c)
        {
            auto& ch = channels[c];
            ch.tail.process (in[c], tail.data(), n);
            for (std::size_t i = 0; i < n; ++i)
                out[c][i] = ch.head->processed (in[c][i]) + ch.delayed (tail[i]);
        }
    }

    NonUniformConvolution& tailOf (std::size_t c) { return channels[c].tail; }

private:
    struct Channel
    {
        std::unique_ptr<UniformHead> head = std::make_unique<UniformHead>();
        NonUniformConvolution tail;
        std::vector<float> delay;
        std::size_t delayIndex = 0;

        float delayed (float x)
        {
            const float y = delay[delayIndex];
            delay[delayIndex] = x;
            delayIndex = delayIndex + 1 == delay.size() ? 0 : delayIndex + 1;
            return y;
        }
    };
    std::array<Channel, 2> channels;
    std::array<float, 4096> tail {};
};

// zita-convolver runs its first partition level in the caller's thread only
// when the processing quantum equals the partition; smaller host blocks are
// gathered into 512-sample quanta here, as a host adapter would.
class Zita final : public Engine
{
public:
    // largestPartition = partition: uniform; larger: non-uniform up to it.
    explicit Zita (Stereo& ir, std::size_t largestPartition = partition)
    {
        conv.set_options (Convproc::OPT_VECTOR_MODE);
        if (conv.configure (2, 2, irLength, partition, partition, static_cast<unsigned> (largestPartition), 0.5f) != 0)
        {
            std::fprintf (stderr, "zita-convolver refused a largest partition of %zu\n", largestPartition);
            std::abort();
        }
        for (unsigned c = 0; c < 2; ++c)
            conv.impdata_create (c, c, 1, ir[c].data(), 0, static_cast<int> (irLength));
        conv.start_process (0, SCHED_OTHER);
    }

    ~Zita() override
    {
        conv.stop_process();
        conv.cleanup();
    }

    void process (const float* const* in, float* const* out, std::size_t n) override
    {
        for (unsigned c = 0; c < 2; ++c)
        {
            std::copy_n (in[c], n, conv.inpdata (c) + fill);
            std::copy_n (pendingOut[c].begin() + static_cast<long> (fill), n, out[c]);
        }
        fill += n;
        if (fill == partition)
        {
            conv.process (true);
            for (unsigned c = 0; c < 2; ++c)
                std::copy_n (conv.outdata (c), partition, pendingOut[c].begin());
            fill = 0;
        }
    }

private:
    Convproc conv;
    std::array<std::array<float, partition>, 2> pendingOut {};
    std::size_t fill = 0;
};

class Juce final : public Engine
{
public:
    Juce (const Stereo& ir, std::size_t hostBlock)
    {
        juce::AudioBuffer<float> buffer (2, static_cast<int> (irLength));
        for (int c = 0; c < 2; ++c)
            std::copy (ir[static_cast<std::size_t> (c)].begin(), ir[static_cast<std::size_t> (c)].end(),
                       buffer.getWritePointer (c));
        conv.loadImpulseResponse (std::move (buffer), sampleRate, juce::dsp::Convolution::Stereo::yes,
                                  juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        conv.prepare ({ sampleRate, static_cast<juce::uint32> (hostBlock), 2 });
    }

    void process (const float* const* in, float* const* out, std::size_t n) override
    {
        for (int c = 0; c < 2; ++c)
            std::copy_n (in[c], n, out[c]);
        juce::dsp::AudioBlock<float> block (out, 2, n);
        conv.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

private:
    juce::dsp::Convolution conv { juce::dsp::Convolution::Latency { static_cast<int> (partition) } };
};

// Every 512 samples, per channel: all 690 history spectra times all 690
// kernel spectra, accumulated. No transforms, no bookkeeping.
class StreamingFloor final : public Engine
{
public:
    StreamingFloor()
    {
        std::mt19937 rng (3);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        for (auto* v : { &kernel, &history })
            for (auto& s : *v)
            {
                s = std::make_unique<Spectra>();
                for (auto& spectrum : *s)
                    for (auto& x : spectrum)
                        x = dist (rng);
            }
    }

    void process (const float* const*, float* const* out, std::size_t n) override
    {
        fill += n;
        if (fill == partition)
        {
            fill = 0;
            for (std::size_t c = 0; c < 2; ++c)
            {
                acc.fill (0.0f);
                for (std::size_t k = 0; k < count; ++k)
                    fft.multiplyAccumulate ((*history[c])[k], (*kernel[c])[k], acc, scale);
                sink += acc[c];
            }
        }
        for (std::size_t c = 0; c < 2; ++c)
            std::fill_n (out[c], n, sink);
    }

private:
    static constexpr std::size_t count = headPartitions + tailPartitions;
    using Spectra = std::array<AlignedBlock<spectrumSize>, count>;

    static constexpr float scale = 1.0f / spectrumSize;
    FFT<spectrumSize> fft; // only for its multiply-accumulate, the arithmetic of the convolver's products
    std::array<std::unique_ptr<Spectra>, 2> kernel, history;
    AlignedBlock<spectrumSize> acc {};
    std::size_t fill = 0;
    float sink = 0.0f;
};

// The same work in every callback (transform pairs of 1024 points, about as
// much as the non-uniform engines do on average at 64 samples): its spread of
// callback times is the machine's own, from interrupts, other processes and
// the hypervisor.
class FixedWork final : public Engine
{
public:
    void process (const float* const* in, float* const* out, std::size_t n) override
    {
        for (int i = 0; i < 6; ++i)
        {
            std::copy_n (in[0], n, block.begin());
            fft.forward (block);
            fft.inverse (block);
        }
        for (std::size_t c = 0; c < 2; ++c)
            std::fill_n (out[c], n, block[1] * 1e-9f);
    }

private:
    FFT<spectrumSize> fft;
    FFT<spectrumSize>::Buffer block {};
};

// Runs a unit impulse through the engine in host blocks and compares the
// output with the response at the engine's latency (its largest sample).
struct ResponseCheck
{
    std::size_t latency = 0;
    double worstError = 0.0;
};

ResponseCheck checkResponse (Engine& engine, const Stereo& ir, std::size_t hostBlock)
{
    const std::size_t length = irLength + 4 * partition;
    Stereo in { std::vector<float> (length, 0.0f), std::vector<float> (length, 0.0f) };
    Stereo out { std::vector<float> (length, 0.0f), std::vector<float> (length, 0.0f) };
    in[0][0] = in[1][0] = 1.0f;
    for (std::size_t t = 0; t < length; t += hostBlock)
    {
        const float* i[2] = { in[0].data() + t, in[1].data() + t };
        float* o[2] = { out[0].data() + t, out[1].data() + t };
        engine.process (i, o, hostBlock);
    }

    ResponseCheck check;
    const auto peak = std::max_element (out[0].begin(), out[0].end(),
                                        [] (float a, float b) { return std::abs (a) < std::abs (b); });
    check.latency = static_cast<std::size_t> (peak - out[0].begin());
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t n = 0; n < irLength && check.latency + n < length; ++n)
            check.worstError = std::max (check.worstError,
                                         static_cast<double> (std::abs (out[c][check.latency + n] - ir[c][n])));
    if (check.latency + irLength > length)
        check.worstError = INFINITY;
    return check;
}

struct Source
{
    Stereo samples;

    explicit Source (std::size_t length)
    {
        std::mt19937 rng (9);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        for (auto& channel : samples)
        {
            channel.resize (length);
            for (auto& x : channel)
                x = dist (rng);
        }
    }
};

// Processes `source` in host blocks; returns the thread CPU time of the whole
// run and appends each callback's CPU and wall time (microseconds).
double runRound (Engine& engine, const Source& source, std::size_t hostBlock, std::vector<double>* callbackCpu,
                 std::vector<double>* callbackWall)
{
    const std::size_t length = source.samples[0].size();
    std::array<std::vector<float>, 2> out { std::vector<float> (hostBlock), std::vector<float> (hostBlock) };
    float* o[2] = { out[0].data(), out[1].data() };

    const double start = processMicroseconds();
    for (std::size_t t = 0; t + hostBlock <= length; t += hostBlock)
    {
        const float* i[2] = { source.samples[0].data() + t, source.samples[1].data() + t };
        if (callbackCpu != nullptr)
        {
            const double cpu0 = threadMicroseconds();
            const double wall0 = wallMicroseconds();
            engine.process (i, o, hostBlock);
            const double wall1 = wallMicroseconds();
            callbackCpu->push_back (threadMicroseconds() - cpu0);
            callbackWall->push_back (wall1 - wall0);
        }
        else
        {
            engine.process (i, o, hostBlock);
        }
    }
    return processMicroseconds() - start;
}

double percentile (std::vector<double> v, double p)
{
    std::sort (v.begin(), v.end());
    return v[static_cast<std::size_t> (p * static_cast<double> (v.size() - 1))];
}

double median (std::vector<double> v) { return percentile (std::move (v), 0.5); }

struct Named
{
    std::string name;
    std::unique_ptr<Engine> engine;
};

bool printResponseChecks (std::vector<Named>& engines, const Stereo& ir, std::size_t hostBlock)
{
    bool ok = true;
    for (auto& e : engines)
    {
        if (e.name == "floor" || e.name == "fixed")
            continue;
        const auto check = checkResponse (*e.engine, ir, hostBlock);
        const bool good = check.worstError < 1e-4;
        ok = ok && good;
        std::printf ("  %-6s latency %4zu samples, max deviation from the response %.2e%s\n", e.name.c_str(),
                     check.latency, check.worstError, good ? "" : "  <-- WRONG");
    }
    return ok;
}

void fftFigures()
{
    using Transform = FFT<spectrumSize>;
    const double t0 = wallMicroseconds();
    auto first = std::make_unique<Transform>();
    const double t1 = wallMicroseconds();
    auto second = std::make_unique<Transform>();
    const double t2 = wallMicroseconds();

    Transform::Buffer x {};
    for (std::size_t i = 0; i < partition; ++i)
        x[i] = static_cast<float> (i % 7) - 3.0f;
    constexpr int pairs = 20000;
    const double c0 = threadMicroseconds();
    for (int i = 0; i < pairs; ++i)
    {
        first->forward (x);
        first->inverse (x);
        x[0] *= 1.0f / spectrumSize;
    }
    const double c1 = threadMicroseconds();
    std::printf ("FFT<1024>: construction %.2f ms (first in process), %.3f ms (next); forward + inverse %.2f us\n",
                 (t1 - t0) * 1e-3, (t2 - t1) * 1e-3, (c1 - c0) / pairs);

    // The sliced transforms of the heads and every tail group, all their steps in a row: the
    // least time of a few rounds, which is the work without the machine's interruptions.
    for (const std::size_t points : { std::size_t { 1024 }, std::size_t { 2048 }, std::size_t { 8192 }, std::size_t { 32768 } })
    {
        const SlicedRealFFT fft (points);
        SlicedRealFFT::Scratch scratch (fft);
        AlignedFloats samples (points), spectrum (points);
        for (std::size_t i = 0; i < points / 2; ++i)
            samples[i] = static_cast<float> (i % 7) - 3.0f;
        constexpr int perRound = 200;
        double least = 1.0e30;
        for (int round = 0; round < 7; ++round)
        {
            const double r0 = threadMicroseconds();
            for (int i = 0; i < perRound; ++i)
            {
                fft.forward (samples.data(), points / 2, scratch, spectrum.data());
                fft.inverse (spectrum.data(), scratch);
            }
            least = std::min (least, (threadMicroseconds() - r0) / perRound);
        }
        std::printf ("SlicedRealFFT(%zu): forward + inverse %.2f us\n", points, least);
    }
    std::printf ("\n");
}
} // namespace

int main()
{
    // Short rounds, many of them, each engine's turn rotating: the machine is
    // shared, and per-round ratios cancel most of its drift.
    constexpr int rounds = 31;
    constexpr double roundSeconds = 0.5;
    const auto roundLength = static_cast<std::size_t> (roundSeconds * sampleRate) / partition * partition;

    std::printf ("Stereo response of %zu taps (head 4 + tail 686 partitions of 512) at %.0f Hz\n\n", irLength,
                 sampleRate);
    fftFigures();

    Stereo ir = makeResponse();
    const Source source (roundLength);
    bool ok = true;

    // Mean CPU with 512-sample host blocks.
    {
        std::vector<Named> engines;
        engines.push_back ({ "ours", std::make_unique<Ours> (ir) });
        engines.push_back ({ "zita", std::make_unique<Zita> (ir) });
        engines.push_back ({ "juce", std::make_unique<Juce> (ir, partition) });
        engines.push_back ({ "floor", std::make_unique<StreamingFloor>() });
        engines.push_back ({ "nu512", std::make_unique<OursNonUniform> (ir, 512) });
        engines.push_back ({ "nu1024", std::make_unique<OursNonUniform> (ir, 1024) });
        engines.push_back ({ "zita-nu4096", std::make_unique<Zita> (ir, 4096) });
        engines.push_back ({ "zita-nu8192", std::make_unique<Zita> (ir, 8192) });
        // Other largest partitions for the same tail, beside the one the engine uses.
        engines.push_back ({ "nu1024-8k", std::make_unique<OursNonUniform> (ir, 1024, 8192) });
        engines.push_back ({ "nu1024-32k", std::make_unique<OursNonUniform> (ir, 1024, 32768) });

        std::printf ("Response check, 512-sample host blocks:\n");
        ok = printResponseChecks (engines, ir, partition) && ok;

        std::vector<std::vector<double>> perSecond (engines.size());
        for (int r = 0; r < rounds; ++r)
            for (std::size_t turn = 0; turn < engines.size(); ++turn)
            {
                const std::size_t e = (static_cast<std::size_t> (r) + turn) % engines.size();
                perSecond[e].push_back (runRound (*engines[e].engine, source, partition, nullptr, nullptr) * 1e-3
                                        / roundSeconds);
            }

        auto ratio = [&] (std::size_t a, std::size_t b)
        {
            std::vector<double> r;
            for (std::size_t i = 0; i < perSecond[a].size(); ++i)
                r.push_back (perSecond[a][i] / perSecond[b][i]);
            return median (r);
        };

        std::printf ("\nCPU time per second of audio, 512-sample host blocks (median of %d rounds of %.1f s):\n",
                     rounds, roundSeconds);
        for (std::size_t e = 0; e < engines.size(); ++e)
        {
            const double m = median (perSecond[e]);
            std::printf ("  %-6s %7.2f ms/s  (%5.2f %% of one core; fastest round %.2f ms/s)\n", engines[e].name.c_str(),
                         m, m / 10.0, *std::min_element (perSecond[e].begin(), perSecond[e].end()));
        }
        std::printf ("  ratios (median of per-round ratios): ours/zita %.3f (target <= 1.0)   "
                     "ours/floor %.3f (target <= 1.15)   juce/ours %.2f\n",
                     ratio (0, 1), ratio (0, 3), ratio (2, 0));

        const std::size_t fastestZita = median (perSecond[7]) < median (perSecond[6]) ? 7 : 6;
        std::printf ("  non-uniform: fastest zita is %s; nu512/%s %.3f, nu1024/%s %.3f (target <= 0.7); "
                     "nu1024/ours (uniform) %.3f\n",
                     engines[fastestZita].name.c_str(), engines[fastestZita].name.c_str(), ratio (4, fastestZita),
                     engines[fastestZita].name.c_str(), ratio (5, fastestZita), ratio (5, 0));
        std::printf ("  largest partition: 8,192 / 16,384 (nu1024) %.3f, 32,768 / 16,384 %.3f\n", ratio (8, 5), ratio (9, 5));
    }

    // Single callbacks with 64-sample host blocks.
    {
        constexpr std::size_t hostBlock = 64;
        std::vector<Named> engines;
        engines.push_back ({ "ours", std::make_unique<Ours> (ir) });
        engines.push_back ({ "zita", std::make_unique<Zita> (ir) });
        engines.push_back ({ "juce", std::make_unique<Juce> (ir, hostBlock) });
        engines.push_back ({ "nu512", std::make_unique<OursNonUniform> (ir, 512) });
        engines.push_back ({ "nu1024", std::make_unique<OursNonUniform> (ir, 1024) });
        engines.push_back ({ "fixed", std::make_unique<FixedWork>() });

        std::printf ("\nResponse check, 64-sample host blocks:\n");
        ok = printResponseChecks (engines, ir, hostBlock) && ok;

        // Rounds of two largest partitions: every engine's schedule repeats
        // from round to round, so the same callback of each round does the
        // same work, and its least time over the rounds is that work's cost
        // without the machine's interruptions.
        const Source periodic (2 * 16384);
        const std::size_t perRound = periodic.samples[0].size() / hostBlock;
        std::vector<std::vector<double>> cpu (engines.size()), wall (engines.size());
        for (int r = 0; r < rounds; ++r)
            for (std::size_t turn = 0; turn < engines.size(); ++turn)
            {
                const std::size_t e = (static_cast<std::size_t> (r) + turn) % engines.size();
                runRound (*engines[e].engine, periodic, hostBlock, &cpu[e], &wall[e]);
            }

        std::printf ("\nSingle 64-sample callback (%zu callbacks each), microseconds:\n", cpu[0].size());
        std::printf ("  %-6s %8s %8s %8s %8s %9s %10s %10s\n", "", "mean", "p99", "p99.9", "max", "p99/mean",
                     "wall p99", "wall max");
        std::vector<double> p99;
        for (std::size_t e = 0; e < engines.size(); ++e)
        {
            double mean = 0.0;
            for (double v : cpu[e])
                mean += v;
            mean /= static_cast<double> (cpu[e].size());
            p99.push_back (percentile (cpu[e], 0.99));
            std::printf ("  %-6s %8.1f %8.1f %8.1f %8.1f %9.2f %10.1f %10.1f\n", engines[e].name.c_str(), mean, p99[e],
                         percentile (cpu[e], 0.999), percentile (cpu[e], 1.0), p99[e] / mean,
                         percentile (wall[e], 0.99), percentile (wall[e], 1.0));
        }
        std::printf ("  ratio: ours/zita p99 %.3f (target <= 0.3)   ours/juce p99 %.3f\n", p99[0] / p99[1],
                     p99[0] / p99[2]);
        const double budget = 1e6 * hostBlock / sampleRate;
        auto mean = [] (const std::vector<double>& v)
        { return std::accumulate (v.begin(), v.end(), 0.0) / static_cast<double> (v.size()); };
        for (std::size_t e = 3; e < engines.size(); ++e)
        {
            std::vector<double> least (perRound, INFINITY);
            for (std::size_t i = 0; i < cpu[e].size(); ++i)
                least[i % perRound] = std::min (least[i % perRound], cpu[e][i]);
            std::printf ("  %-6s p99/mean %.2f (target <= 3)   p99.9 %.1f us = %.1f %% of the %.0f us budget "
                         "(target <= 25 %%);  work alone (least of each callback over the rounds): p99/mean %.2f, "
                         "p99.9 %.1f us\n",
                         engines[e].name.c_str(), p99[e] / mean (cpu[e]), percentile (cpu[e], 0.999),
                         100.0 * percentile (cpu[e], 0.999) / budget, budget, percentile (least, 0.99) / mean (least),
                         percentile (least, 0.999));
        }
    }

    if (! ok)
        std::printf ("\nAn engine did not reproduce the response: figures are not comparable.\n");
    return ok ? 0 : 1;
}
