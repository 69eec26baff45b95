#include "tests/support/Convolution.h"
#include "dsp/NonUniformConvolution.h"
#include "dsp/SlicedFFT.h"

#include "AllocationGuard.h"
#include "tests/engine/SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace orvex;

namespace
{
using Signal = std::vector<float>;

Signal noise (std::size_t length, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    Signal s (length);
    for (auto& v : s)
        v = dist (rng);
    return s;
}

// Noise decaying by 60 dB over the kernel, as a reverb tail.
Signal decayingNoise (std::size_t length, unsigned seed)
{
    Signal s = noise (length, seed);
    for (std::size_t n = 0; n < length; ++n)
        s[n] *= static_cast<float> (std::pow (10.0, -3.0 * static_cast<double> (n) / static_cast<double> (length)));
    return s;
}

// y[t] = sum over k of h[k] x[t - k], in double precision.
std::vector<double> directConvolution (const Signal& x, const Signal& h)
{
    std::vector<double> y (x.size(), 0.0);
    for (std::size_t k = 0; k < h.size(); ++k)
    {
        const double hk = h[k];
        for (std::size_t t = k; t < x.size(); ++t)
            y[t] += hk * x[t - k];
    }
    return y;
}

double peakOf (const std::vector<double>& y)
{
    double p = 0.0;
    for (double v : y)
        p = std::max (p, std::abs (v));
    return p;
}

// Largest |y[t] - reference[t - latency]| over t in [from, y.size()).
double worstDeviation (const Signal& y, const std::vector<double>& reference, std::size_t latency,
                       std::size_t from = 0)
{
    double worst = 0.0;
    for (std::size_t t = std::max (from, latency); t < y.size(); ++t)
        worst = std::max (worst, std::abs (static_cast<double> (y[t]) - reference[t - latency]));
    return worst;
}

// Feeds x through the convolver in host blocks of the given sizes (cycled);
// 0 stands for one processed() call. Before input sample `switchAt` the
// kernel becomes `next` (the host block there is cut in two, as a host
// changing the kernel between two callbacks).
Signal run (NonUniformConvolution& conv, const Signal& x, const std::vector<std::size_t>& blocks,
            std::size_t switchAt = std::numeric_limits<std::size_t>::max(), const Signal* next = nullptr,
            std::size_t* switchedAt = nullptr)
{
    Signal y (x.size());
    std::size_t t = 0;
    for (std::size_t b = 0; t < x.size(); ++b)
    {
        if (next != nullptr && t >= switchAt)
        {
            conv.setKernel (next->data(), next->size());
            if (switchedAt != nullptr)
                *switchedAt = t;
            next = nullptr;
        }
        std::size_t block = blocks[b % blocks.size()];
        if (next != nullptr && block > switchAt - t)
            block = switchAt - t;
        if (block == 0)
        {
            y[t] = conv.processed (x[t]);
            ++t;
        }
        else
        {
            const std::size_t n = std::min (block, x.size() - t);
            conv.process (x.data() + t, y.data() + t, n);
            t += n;
        }
    }
    return y;
}

// The uniform partitioned convolver, whole kernel loaded up front.
template <std::size_t N>
Signal uniformReference (const Signal& x, const Signal& h)
{
    auto conv = std::make_unique<Convolution<float, 512, N>>();
    std::array<float, 512> part {};
    for (std::size_t k = 0; k < N; ++k)
    {
        part.fill (0.0f);
        for (std::size_t i = 0; i < 512 && k * 512 + i < h.size(); ++i)
            part[i] = h[k * 512 + i];
        conv->loadPartition (k, part);
    }
    Signal y (x.size());
    for (std::size_t t = 0; t < x.size(); ++t)
        y[t] = conv->processed (x[t]);
    return y;
}

std::vector<double> widened (const Signal& s) { return std::vector<double> (s.begin(), s.end()); }

//==============================================================================
// The sliced transform against FFT<N>, with several rows and column steps
// (N > 4096) and with one row, and its inverse back to N times the samples.
template <std::size_t N>
void checkSlicedAgainstFFT()
{
    FFT<N> reference;
    SlicedRealFFT sliced (N);
    SlicedRealFFT::Scratch scratch (sliced);

    for (const std::size_t valid : { N / 2, N - 3 })
    {
        const Signal x = noise (N, static_cast<unsigned> (N + valid));
        typename FFT<N>::Buffer expected {};
        std::copy_n (x.begin(), valid, expected.begin());
        reference.forward (expected);

        AlignedFloats spectrum (N);
        sliced.forward (x.data(), valid, scratch, spectrum.data());
        float peak = 0.0f, worst = 0.0f;
        for (std::size_t k = 0; k < N; ++k)
        {
            peak = std::max (peak, std::abs (expected[k]));
            worst = std::max (worst, std::abs (spectrum[k] - expected[k]));
        }
        EXPECT_LE (worst, 2e-6f * peak) << "forward, N = " << N << ", valid " << valid;

        sliced.inverse (spectrum.data(), scratch);
        worst = 0.0f;
        for (std::size_t n = 0; n < N; ++n)
            worst = std::max (worst, std::abs (spectrum[n] / static_cast<float> (N) - (n < valid ? x[n] : 0.0f)));
        EXPECT_LE (worst, 2e-6f) << "inverse, N = " << N << ", valid " << valid;
    }
}

TEST (SlicedRealFFT, MatchesFFTAndInverts)
{
    checkSlicedAgainstFFT<16>();
    checkSlicedAgainstFFT<2048>();
    checkSlicedAgainstFFT<4096>();
    checkSlicedAgainstFFT<32768>();
}

//==============================================================================
TEST (NonUniformConvolution, PartitionPlanGrowsFromTheFirstSize)
{
    struct Case
    {
        std::size_t first;
        std::vector<std::size_t> sizes;
    };
    for (const auto& c : { Case { 512, { 512, 2048, 8192, 16384 } }, Case { 1024, { 1024, 4096, 16384 } } })
    {
        const auto plan = NonUniformConvolution::partitionPlan (351232, c.first, 16384);
        ASSERT_EQ (plan.size(), c.sizes.size());
        std::size_t offset = 0;
        for (std::size_t g = 0; g < plan.size(); ++g)
        {
            EXPECT_EQ (plan[g].size, c.sizes[g]);
            EXPECT_EQ (plan[g].offset, offset);
            // Each larger group's output for a block is due one block after the block completes.
            if (g > 0)
            {
                EXPECT_EQ (plan[g].offset, 2 * plan[g].size - c.first);
            }
            offset += plan[g].size * plan[g].count;
        }
        EXPECT_GE (offset, 351232u);
        EXPECT_LT (offset - 351232u, 16384u);
    }
}

//==============================================================================
struct AccuracyCase
{
    std::string name;
    std::size_t first, largest;
    std::vector<std::size_t> blocks; // host blocks, cycled; 0 = processed()
    std::size_t phase;
};

std::ostream& operator<< (std::ostream& os, const AccuracyCase& c) { return os << c.name; }

class NonUniformAccuracy : public ::testing::TestWithParam<AccuracyCase>
{
protected:
    // One random kernel reaching into a fourth partition of 4096, one input;
    // the direct convolution computed once for all cases.
    static constexpr std::size_t kernelLength = 3968 + 3 * 4096 + 1000;
    static const Signal& kernel()
    {
        static const Signal h = noise (kernelLength, 5);
        return h;
    }
    static const Signal& input()
    {
        static const Signal x = noise (2 * kernelLength + 9000, 6);
        return x;
    }
    static const std::vector<double>& expected()
    {
        static const std::vector<double> y = directConvolution (input(), kernel());
        return y;
    }
};

// Against the direct convolution: any first partition, host blocks of 1 to
// 4096 samples (regular and irregular), any block phase.
TEST_P (NonUniformAccuracy, MatchesDirectConvolution)
{
    const auto& c = GetParam();
    auto conv = std::make_unique<NonUniformConvolution>();
    conv->prepare (kernelLength + 100, c.first, c.largest);
    conv->reset (c.phase);
    conv->setKernel (kernel().data(), kernel().size());
    EXPECT_FALSE (conv->switching());
    EXPECT_EQ (conv->latency(), c.first - 1);

    const Signal y = run (*conv, input(), c.blocks);
    EXPECT_LE (worstDeviation (y, expected(), conv->latency()), 1e-5 * peakOf (expected()));
}

INSTANTIATE_TEST_SUITE_P (
    HostBlocks, NonUniformAccuracy,
    ::testing::Values (AccuracyCase { "perSample", 128, 4096, { 0 }, 0 },
                       AccuracyCase { "blocksOf1", 128, 4096, { 1 }, 0 },
                       AccuracyCase { "blocksOf64", 128, 4096, { 64 }, 0 },
                       AccuracyCase { "blocksOf4096", 128, 4096, { 4096 }, 0 },
                       AccuracyCase { "irregularBlocks", 128, 4096, { 7, 1000, 1, 333, 4096, 64, 2049 }, 0 },
                       AccuracyCase { "phase77", 128, 4096, { 100 }, 77 },
                       AccuracyCase { "first256", 256, 4096, { 0 }, 0 },
                       AccuracyCase { "uniform", 512, 512, { 300 }, 0 },
                       AccuracyCase { "largest2048", 128, 2048, { 17 }, 5 }),
    [] (const auto& info) { return info.param.name; });

// A whole tail (353,280 taps less the head's 2048) with first partitions of 512
// and 1024 against the uniform convolver.
TEST (NonUniformConvolution, MatchesTheUniformConvolverOnAWholeTail)
{
    constexpr std::size_t partitions = 686;
    const Signal h = decayingNoise (partitions * 512, 11);
    const Signal x = noise (partitions * 512 + 40000, 12);
    const Signal reference = uniformReference<partitions> (x, h);
    const auto wide = widened (reference);

    for (const std::size_t first : { std::size_t { 512 }, std::size_t { 1024 } })
    {
        auto conv = std::make_unique<NonUniformConvolution>();
        conv->prepare (h.size(), first);
        conv->setKernel (h.data(), h.size());
        const Signal y = run (*conv, x, { 512 });
        // The uniform convolver's output already lags by 511.
        const double worst = worstDeviation (y, wide, first - 512);
        EXPECT_LE (worst, 1e-5 * peakOf (wide)) << "first partition " << first;
    }
}

//==============================================================================
// Whatever the host block sizes, the output is the same to the bit, switches
// included: the work is done at the same samples.
TEST (NonUniformConvolution, HostBlockSizesDoNotChangeTheOutput)
{
    const Signal a = decayingNoise (120000, 21), b = decayingNoise (90000, 22);
    const Signal x = noise (260000, 23);

    auto render = [&] (const std::vector<std::size_t>& blocks)
    {
        auto conv = std::make_unique<NonUniformConvolution>();
        conv->prepare (a.size(), 512);
        conv->setKernel (a.data(), a.size());
        return run (*conv, x, blocks, 70000, &b);
    };

    const Signal perSample = render ({ 0 });
    for (const auto& blocks : std::vector<std::vector<std::size_t>> { { 1 }, { 3 }, { 64 }, { 4096 },
                                                                      { 4095, 1, 17, 2048, 500, 64 } })
    {
        const Signal y = render (blocks);
        std::size_t differing = 0;
        for (std::size_t t = 0; t < x.size(); ++t)
            differing += y[t] != perSample[t];
        EXPECT_EQ (differing, 0u) << "first block " << blocks.front();
    }
}

// Spectra made once and shared give to the bit what a convolver's own transforms give,
// through switches (one handed in while another runs, one to a shorter kernel, one to
// a kernel longer than the convolver takes).
TEST (NonUniformConvolution, SharedSpectraGiveWhatOwnTransformsGive)
{
    constexpr std::size_t maxLength = 150000, first = 1024, largest = 16384;
    const std::vector<Signal> kernels { decayingNoise (140000, 41), decayingNoise (60000, 42), decayingNoise (170000, 43),
                                        decayingNoise (150000, 44) };
    const std::vector<std::size_t> switchAt { 0, 40000, 60032, 260000 };
    const Signal x = noise (420032, 45); // whole blocks of 64

    std::vector<KernelSpectra> spectra;
    for (const auto& k : kernels)
        spectra.emplace_back (k.data(), k.size(), maxLength, first, largest);

    auto own = std::make_unique<NonUniformConvolution>(), shared = std::make_unique<NonUniformConvolution>();
    own->prepare (maxLength, first, largest);
    shared->prepare (maxLength, first, largest, NonUniformConvolution::switchSpread, NonUniformConvolution::fadeLength,
                     NonUniformConvolution::Kernels::shared);
    Signal a (x.size()), b (x.size());
    for (std::size_t t = 0, next = 0; t < x.size(); t += 64)
    {
        for (; next < switchAt.size() && switchAt[next] <= t; ++next)
        {
            own->setKernel (kernels[next].data(), kernels[next].size());
            shared->setKernel (spectra[next]);
        }
        own->process (x.data() + t, a.data() + t, 64);
        shared->process (x.data() + t, b.data() + t, 64);
    }
    ASSERT_FALSE (shared->switching());
    std::size_t differing = 0;
    for (std::size_t t = 0; t < x.size(); ++t)
        differing += a[t] != b[t];
    EXPECT_EQ (differing, 0u);
    EXPECT_GT (SignalMeasure::rms (widened (b), b.size() - 1000), 0.01);
}

// A pass over the larger groups' spectra that begins the sums of the next blocks too
// gives to the bit what each block's own pass gives: with every number of blocks per
// pass, through switches (one handed in while another runs, one to a shorter kernel,
// each landing somewhere else in the passes' cycle), resets in the middle of a cycle (one
// of them completing a switch at once), and host blocks of uneven sizes.
TEST (NonUniformConvolution, SumsBegunAheadGiveWhatEachBlocksOwnSumsGive)
{
    constexpr std::size_t maxLength = 150000, first = 1024, largest = 16384;
    const std::vector<Signal> kernels { decayingNoise (140000, 51), decayingNoise (60000, 52), decayingNoise (150000, 53),
                                        decayingNoise (120000, 54) };
    const std::vector<std::size_t> switchAt { 0, 70000, 90000, 200000 };
    const std::vector<std::size_t> resetAt { 230000, 330000 };
    const Signal x = noise (420000, 55);
    const std::vector<std::size_t> blocks { 64, 333, 4096, 1, 700 };

    auto render = [&] (std::size_t perPass)
    {
        auto conv = std::make_unique<NonUniformConvolution>();
        conv->setBlocksPerPass (perPass);
        conv->prepare (maxLength, first, largest);
        Signal y (x.size());
        for (std::size_t t = 0, next = 0, nextReset = 0, b = 0; t < x.size(); ++b)
        {
            for (; next < switchAt.size() && switchAt[next] <= t; ++next)
                conv->setKernel (kernels[next].data(), kernels[next].size());
            for (; nextReset < resetAt.size() && resetAt[nextReset] <= t; ++nextReset)
            {
                EXPECT_EQ (conv->switching(), nextReset == 0);
                conv->reset();
            }
            std::size_t n = std::min (blocks[b % blocks.size()], x.size() - t);
            for (const std::size_t event : { next < switchAt.size() ? switchAt[next] : x.size(),
                                             nextReset < resetAt.size() ? resetAt[nextReset] : x.size() })
                if (event > t)
                    n = std::min (n, event - t);
            conv->process (x.data() + t, y.data() + t, n);
            t += n;
        }
        EXPECT_FALSE (conv->switching());
        return y;
    };

    const Signal own = render (1);
    EXPECT_GT (SignalMeasure::rms (widened (own), own.size() - 1000), 0.01);
    for (std::size_t perPass = 2; perPass <= NonUniformConvolution::mostPerPass; ++perPass)
    {
        const Signal y = render (perPass);
        std::size_t differing = 0;
        for (std::size_t t = 0; t < x.size(); ++t)
            differing += y[t] != own[t];
        EXPECT_EQ (differing, 0u) << perPass << " blocks per pass";
    }
}

// Skipping silence it has long heard gives to the bit what processing that silence
// gives: skips of any length, starting anywhere in the blocks, in host blocks of any size.
TEST (NonUniformConvolution, SkippedSilenceGivesWhatProcessedSilenceGives)
{
    const Signal h = decayingNoise (100000, 51);
    const std::size_t quiet = 100000 + 2 * 32768 + 3000; // longer than the kernel and two largest partitions
    struct Case
    {
        std::size_t block, skipFrom, skipLength; // skipFrom: samples into the silence
    };
    for (const auto& c : { Case { 64, quiet + 5000, 64 * 300 }, Case { 1, quiet + 77, 12345 }, Case { 333, quiet, 100001 },
                           Case { 4096, quiet + 4096 * 3, 4096 * 40 } })
    {
        // Noise, silence, skipped silence from skipFrom samples into it, noise again.
        const std::size_t from = 60000 + c.skipFrom, to = from + c.skipLength;
        Signal x = noise (to + 140000, 52);
        std::fill (x.begin() + 60000, x.begin() + (long) to, 0.0f);

        auto make = [&]
        {
            auto conv = std::make_unique<NonUniformConvolution>();
            conv->prepare (h.size(), 1024);
            conv->reset (300);
            conv->setKernel (h.data(), h.size());
            return conv;
        };
        auto processing = make(), skipping = make();
        Signal a (x.size()), b (x.size());
        for (std::size_t t = 0; t < x.size();)
        {
            const std::size_t n = std::min ({ c.block, x.size() - t, t < from ? from - t : (t < to ? to - t : c.block) });
            processing->process (x.data() + t, a.data() + t, n);
            if (t >= from && t < to)
                skipping->skip (n);
            else
                skipping->process (x.data() + t, b.data() + t, n);
            t += n;
        }
        std::size_t differing = 0;
        for (std::size_t t = 0; t < x.size(); ++t)
            differing += std::memcmp (&a[t], &b[t], sizeof (float)) != 0;
        EXPECT_EQ (differing, 0u) << "blocks of " << c.block << ", skipping " << c.skipLength;
        EXPECT_GT (SignalMeasure::rms (widened (b), b.size() - 1000), 0.01);
    }
}

// Prepared again with the same sizes, in the middle of a switch, a convolver keeps
// its memory but nothing of what it heard or held: it then gives to the bit what a
// new one gives.
TEST (NonUniformConvolution, PreparedAgainItStartsAfresh)
{
    const Signal a = decayingNoise (120000, 31), b = decayingNoise (120000, 32), c = decayingNoise (90000, 33);
    const Signal x = noise (200000, 34);

    auto used = std::make_unique<NonUniformConvolution>();
    used->prepare (a.size(), 1024, 16384, 8192);
    used->setKernel (a.data(), a.size());
    run (*used, Signal (x.begin(), x.begin() + 52000), { 64 }, 50000, &b);
    ASSERT_TRUE (used->switching());
    used->prepare (a.size(), 1024, 16384, 8192);
    EXPECT_FALSE (used->switching());

    auto fresh = std::make_unique<NonUniformConvolution>();
    fresh->prepare (a.size(), 1024, 16384, 8192);
    for (auto* conv : { used.get(), fresh.get() })
        conv->setKernel (c.data(), c.size());
    const Signal fromUsed = run (*used, x, { 64 }, 70000, &a), fromFresh = run (*fresh, x, { 64 }, 70000, &a);
    std::size_t differing = 0;
    for (std::size_t t = 0; t < x.size(); ++t)
        differing += fromUsed[t] != fromFresh[t];
    EXPECT_EQ (differing, 0u);
}

//==============================================================================
// Convolvers of the same sizes share their transforms (SlicedRealFFT::shared):
// two running at once on two threads, switch included, give to the bit what
// each gives alone.
TEST (NonUniformConvolution, ConvolversOnTwoThreadsGiveWhatEachGivesAlone)
{
    const Signal kernels[2][2] = { { decayingNoise (120000, 31), decayingNoise (90000, 32) },
                                   { decayingNoise (100000, 33), decayingNoise (120000, 34) } };
    const Signal inputs[2] = { noise (200000, 35), noise (200000, 36) };

    auto render = [&] (int k)
    {
        NonUniformConvolution conv;
        conv.prepare (120000, 512);
        conv.setKernel (kernels[k][0].data(), kernels[k][0].size());
        return run (conv, inputs[k], { 256 }, 50000, &kernels[k][1]);
    };

    const Signal alone[2] = { render (0), render (1) };
    Signal together[2];
    std::thread other ([&] { together[1] = render (1); });
    together[0] = render (0);
    other.join();
    for (int k = 0; k < 2; ++k)
    {
        std::size_t differing = 0;
        for (std::size_t t = 0; t < alone[k].size(); ++t)
            differing += together[k][t] != alone[k][t];
        EXPECT_EQ (differing, 0u) << "convolver " << k;
    }
}

//==============================================================================
struct SwitchCase
{
    std::string name;
    std::size_t first;
    std::vector<std::size_t> switchTimes; // each hands in the next kernel of the list
};

std::ostream& operator<< (std::ostream& os, const SwitchCase& c) { return os << c.name; }

class NonUniformSwitch : public ::testing::TestWithParam<SwitchCase>
{
};

// Kernels switched mid-stream: each switch ends within the time allowed, and
// once the last one is in, the output is that of the uniform convolver that
// always had the last kernel. A kernel handed in during a switch waits for it.
TEST_P (NonUniformSwitch, EndsWithinTheLimitEqualToTheNewKernel)
{
    constexpr std::size_t partitions = 200;
    constexpr std::size_t limit = 106382;
    const auto& c = GetParam();

    std::vector<Signal> kernels;
    for (std::size_t k = 0; k <= c.switchTimes.size(); ++k)
        kernels.push_back (decayingNoise (partitions * 512 - 1000 * k, static_cast<unsigned> (31 + k)));
    const Signal x = noise ((c.switchTimes.back() + 2 * limit) / 64 * 64, 32);

    auto conv = std::make_unique<NonUniformConvolution>();
    conv->prepare (partitions * 512, c.first);
    conv->setKernel (kernels[0].data(), kernels[0].size());

    Signal y (x.size());
    std::size_t next = 0, lastEnd = 0, switchStart = 0;
    bool wasSwitching = false;
    for (std::size_t t = 0; t < x.size(); t += 64)
    {
        if (next < c.switchTimes.size() && t >= c.switchTimes[next])
        {
            ++next;
            conv->setKernel (kernels[next].data(), kernels[next].size());
            if (! wasSwitching)
                switchStart = t;
        }
        conv->process (x.data() + t, y.data() + t, 64);
        const bool switching = conv->switching();
        if (wasSwitching && ! switching)
            lastEnd = t + 64;
        if (switching && ! wasSwitching)
            switchStart = t;
        wasSwitching = switching;
        ASSERT_LE (switching ? t + 64 - switchStart : 0, (c.switchTimes.size() + 1) * limit);
    }
    ASSERT_FALSE (conv->switching());
    ASSERT_GT (lastEnd, c.switchTimes.back());
    if (c.switchTimes.size() == 1)
    {
        EXPECT_LE (lastEnd - c.switchTimes.back(), limit);
    }

    const auto reference = widened (uniformReference<partitions> (x, kernels.back()));
    EXPECT_LE (worstDeviation (y, reference, c.first - 512, lastEnd), 1e-5 * peakOf (reference));
}

INSTANTIATE_TEST_SUITE_P (Kernels, NonUniformSwitch,
                          ::testing::Values (SwitchCase { "first512", 512, { 50000 } },
                                             SwitchCase { "first1024", 1024, { 50048 } },
                                             SwitchCase { "secondWhileFirstRuns", 512, { 50000, 70000 } },
                                             SwitchCase { "backToBack", 1024, { 30000, 150000, 150064 } }),
                          [] (const auto& info) { return info.param.name; });

// Earlier parts of the new kernel come in before later ones: a new kernel of
// one early tap is heard before one of a single late tap.
TEST (NonUniformConvolution, SwitchBringsEarlyTapsInFirst)
{
    constexpr std::size_t length = 200000;
    const Signal silent (length, 0.0f);
    // The switch comes after the input has reached the last tap.
    constexpr std::size_t switchAt = length + 1000;
    const Signal x = noise (switchAt + 120000, 41);

    auto firstHeard = [&] (std::size_t tap)
    {
        Signal h (length, 0.0f);
        h[tap] = 1.0f;
        auto conv = std::make_unique<NonUniformConvolution>();
        conv->prepare (length);
        conv->setKernel (silent.data(), silent.size());
        std::size_t switchedAt = 0;
        const Signal y = run (*conv, x, { 256 }, switchAt, &h, &switchedAt);
        for (std::size_t t = 0; t < y.size(); ++t)
            if (std::abs (y[t]) > 1e-3f)
                return t - switchedAt;
        return y.size();
    };

    const std::size_t early = firstHeard (100), middle = firstHeard (20000), late = firstHeard (190000);
    EXPECT_LT (early, middle);
    EXPECT_LT (middle, late);
    EXPECT_LT (late, 106382u);
}

//==============================================================================
// Level of the output above 1.5 kHz in 10 ms windows, dBFS (sine-referenced RMS).
std::vector<double> highBandLevels (const Signal& y)
{
    SignalMeasure::HighPass hp (48000.0);
    std::vector<double> levels;
    constexpr std::size_t window = 480;
    double sum = 0.0;
    for (std::size_t t = 0; t < y.size(); ++t)
    {
        const double v = hp (y[t]);
        sum += v * v;
        if ((t + 1) % window == 0)
        {
            levels.push_back (10.0 * std::log10 (2.0 * sum / window + 1e-30));
            sum = 0.0;
        }
    }
    return levels;
}

// Decaying noise low-passed below 1 kHz (windowed sinc, 4-term Blackman-Harris).
Signal lowpassedKernel (std::size_t length, unsigned seed)
{
    const Signal raw = decayingNoise (length, seed);
    constexpr std::size_t taps = 2047;
    constexpr double pi = 3.14159265358979323846, cutoff = 700.0 / 48000.0;
    std::vector<double> fir (taps);
    for (std::size_t i = 0; i < taps; ++i)
    {
        const double m = static_cast<double> (i) - (taps - 1) / 2.0;
        const double sinc = m == 0.0 ? 2.0 * cutoff : std::sin (2.0 * pi * cutoff * m) / (pi * m);
        const double phase = 2.0 * pi * static_cast<double> (i) / (taps - 1);
        const double window = 0.35875 - 0.48829 * std::cos (phase) + 0.14128 * std::cos (2.0 * phase)
                              - 0.01168 * std::cos (3.0 * phase);
        fir[i] = sinc * window;
    }
    Signal h (length, 0.0f);
    double energy = 0.0;
    for (std::size_t n = 0; n < length; ++n)
    {
        double v = 0.0;
        for (std::size_t i = 0; i < taps && i <= n; ++i)
            v += fir[i] * raw[n - i];
        h[n] = static_cast<float> (v);
        energy += v * v;
    }
    // About unit gain for a sine: the output sits near the input's level.
    for (auto& v : h)
        v = static_cast<float> (v / std::sqrt (energy) * 0.7);
    return h;
}

// A switch between two kernels low-passed below 1 kHz under a steady 220 Hz
// sine at -10 dBFS: the output above 1.5 kHz stays at the level it has with
// either kernel alone (no steps, so no clicks). The same measure catches the
// steps of swapping a uniform convolver's partitions one by one.
TEST (NonUniformConvolution, SwitchAddsNoStepsUnderASine)
{
    constexpr std::size_t partitions = 196;
    constexpr std::size_t length = partitions * 512;
    constexpr std::size_t switchAt = 150016;
    constexpr std::size_t total = switchAt + 120000;
    const Signal a = lowpassedKernel (length, 51), b = lowpassedKernel (length, 52);
    Signal x (total);
    const double amplitude = std::pow (10.0, -10.0 / 20.0);
    for (std::size_t t = 0; t < total; ++t)
        x[t] = static_cast<float> (amplitude * std::sin (2.0 * 3.14159265358979323846 * 220.0 * t / 48000.0));

    auto render = [&] (const Signal& h, const Signal* next)
    {
        auto conv = std::make_unique<NonUniformConvolution>();
        conv->prepare (length, 1024);
        conv->setKernel (h.data(), h.size());
        return run (*conv, x, { 64 }, switchAt, next);
    };
    const auto withA = highBandLevels (render (a, nullptr));
    const auto withB = highBandLevels (render (b, nullptr));
    const auto switched = highBandLevels (render (a, &b));

    // The naive switch of a uniform convolver: one 512-sample partition swapped every 512 samples.
    auto naive = std::make_unique<Convolution<float, 512, partitions>>();
    std::array<float, 512> part {};
    auto load = [&] (const Signal& h, std::size_t k)
    {
        std::copy_n (h.begin() + static_cast<long> (k * 512), 512, part.begin());
        naive->loadPartition (k, part);
    };
    for (std::size_t k = 0; k < partitions; ++k)
        load (a, k);
    Signal naiveOut (total);
    for (std::size_t t = 0; t < total; ++t)
    {
        if (t >= switchAt && (t - switchAt) % 512 == 0 && (t - switchAt) / 512 < partitions)
            load (b, (t - switchAt) / 512);
        naiveOut[t] = naive->processed (x[t]);
    }
    const auto naiveLevels = highBandLevels (naiveOut);

    double steadyWorst = -300.0, switchWorst = -300.0, naiveWorst = -300.0, excess = -300.0;
    for (std::size_t w = switchAt / 480 - 50; w < switched.size(); ++w)
    {
        const double steady = std::max (withA[w], withB[w]);
        steadyWorst = std::max (steadyWorst, steady);
        switchWorst = std::max (switchWorst, switched[w]);
        naiveWorst = std::max (naiveWorst, naiveLevels[w]);
        excess = std::max (excess, switched[w] - steady);
    }
    std::printf ("  above 1.5 kHz: steady %.1f dBFS, switching %.1f dBFS (at most %.1f dB over steady), "
                 "partition swaps %.1f dBFS\n",
                 steadyWorst, switchWorst, excess, naiveWorst);
    EXPECT_LE (excess, 3.0);
    EXPECT_LT (switchWorst, -90.0);
    EXPECT_GT (naiveWorst, steadyWorst + 20.0) << "the measure no longer sees partition-swap steps";
}

//==============================================================================
// Non-finite input is silence, a non-finite kernel tap is a zero tap.
TEST (NonUniformConvolution, NonFiniteSamplesAreSilence)
{
    Signal h = noise (20000, 61);
    Signal clean = noise (60000, 62);
    Signal dirty = clean;
    for (const std::size_t t : { 10, 5000, 5001, 33333 })
    {
        clean[t] = 0.0f;
        dirty[t] = t % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : -std::numeric_limits<float>::infinity();
    }
    auto render = [&] (const Signal& x, const Signal& kernel)
    {
        auto conv = std::make_unique<NonUniformConvolution>();
        conv->prepare (kernel.size(), 512, 4096);
        conv->setKernel (kernel.data(), kernel.size());
        return run (*conv, x, { 100 });
    };
    EXPECT_EQ (render (dirty, h), render (clean, h));

    Signal dirtyKernel = h;
    h[777] = 0.0f;
    dirtyKernel[777] = std::numeric_limits<float>::infinity();
    EXPECT_EQ (render (clean, dirtyKernel), render (clean, h));
}

TEST (NonUniformConvolution, AllocatesNothingAfterPrepare)
{
    const Signal a = decayingNoise (353280 - 2048, 71), b = decayingNoise (200000, 72);
    const Signal x = noise (4096, 73);
    Signal y (4096);
    auto conv = std::make_unique<NonUniformConvolution>();
    conv->prepare (a.size(), 1024);

    AllocationGuard::ScopedAllocationWatch watch;
    conv->setKernel (a.data(), a.size());
    float sink = 0.0f;
    for (std::size_t round = 0; round < 60; ++round)
    {
        if (round == 3 || round == 5)
            conv->setKernel ((round == 3 ? b : a).data(), (round == 3 ? b : a).size());
        conv->process (x.data(), y.data(), round % 2 == 0 ? 4096 : 1000);
        sink += y[17] + conv->processed (0.5f);
    }
    conv->setKernel (b.data(), b.size());
    conv->reset (100);
    conv->process (x.data(), y.data(), 4096);
    const std::size_t allocations = watch.allocations();

    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (std::isfinite (sink));
}
} // namespace
