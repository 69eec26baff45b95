#include "tests/support/Convolution.h"

#include "AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace orvex;

namespace
{
constexpr std::size_t B = 512;
using Partition = std::array<float, B>;

template <std::size_t N>
using Convolver = Convolution<float, B, N>;

Partition randomPartition (std::mt19937& rng)
{
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    Partition p;
    for (auto& v : p)
        v = dist (rng);
    return p;
}

Partition unitImpulse()
{
    Partition p {};
    p[0] = 1.0f;
    return p;
}

struct Load
{
    std::size_t call;     // applied just before this call
    std::size_t partition;
    Partition samples;
};

// Which samples each kernel partition holds at each block end. A partition
// loaded before call t counts from the end of the block containing t on.
class KernelTimeline
{
public:
    explicit KernelTimeline (std::size_t partitions) : versions (partitions) {}

    void add (const Load& load) { versions[load.partition].push_back ({ load.call / B, &load.samples }); }

    // Loads are added in call order, so each partition's versions are sorted.
    const Partition* at (std::size_t partition, std::size_t blockEnd) const
    {
        const auto& v = versions[partition];
        const auto after = std::upper_bound (v.begin(), v.end(), blockEnd,
                                             [] (std::size_t b, const Version& x) { return b < x.fromBlock; });
        return after == v.begin() ? nullptr : std::prev (after)->samples;
    }

private:
    struct Version
    {
        std::size_t fromBlock;
        const Partition* samples;
    };
    std::vector<std::vector<Version>> versions;
};

// Direct double-precision value of what the call receiving input t must
// return: the linear convolution delayed by B - 1, where input sample j meets
// kernel tap d = 512k + i with partition k as it stood at block end j/512 + k.
double expectedOutput (const std::vector<float>& x, const KernelTimeline& kernel, std::size_t partitions,
                       std::size_t t)
{
    if (t < B - 1)
        return 0.0;
    const std::size_t m = t - (B - 1);
    double sum = 0.0;
    for (std::size_t k = 0; k < partitions && k * B <= m; ++k)
    {
        // The taps of partition k meet at most two input blocks.
        std::size_t blockEnd = std::numeric_limits<std::size_t>::max();
        const Partition* h = nullptr;
        for (std::size_t i = 0; i < B && k * B + i <= m; ++i)
        {
            const std::size_t j = m - k * B - i;
            if (j / B + k != blockEnd)
            {
                blockEnd = j / B + k;
                h = kernel.at (k, blockEnd);
            }
            if (h != nullptr)
                sum += static_cast<double> (x[j]) * (*h)[i];
        }
    }
    return sum;
}

// Feeds x one sample per call, applying the loads (sorted by call) on the way.
template <std::size_t N>
std::vector<float> run (Convolver<N>& conv, const std::vector<float>& x, const std::vector<Load>& loads)
{
    std::vector<float> y (x.size());
    auto next = loads.begin();
    for (std::size_t t = 0; t < x.size(); ++t)
    {
        for (; next != loads.end() && next->call == t; ++next)
            conv.loadPartition (next->partition, next->samples);
        y[t] = conv.processed (x[t]);
    }
    return y;
}

// Which partitions successive loads replace.
enum class Order
{
    cyclic,          // 0, 1, 2, ...
    skippingFirst,   // 1, 2, ..., N-1, 1, ...
    random
};

struct Scenario
{
    std::string name;
    std::size_t partitions;     // 4 or 686
    std::size_t blocks;         // length of the run
    bool usedBeforeReset;       // instance ran with another kernel, then reset
    std::size_t loadStart;      // first load call
    std::size_t loadStride;     // calls between loads; 0: whole kernel loaded at loadStart
    Order order;
    std::size_t loadCount;
    std::size_t checks;         // 0: every output; otherwise sampled outputs
};

std::ostream& operator<< (std::ostream& os, const Scenario& s) { return os << s.name; }

class ConvolutionAccuracy : public ::testing::TestWithParam<Scenario>
{
protected:
    template <std::size_t N>
    void check (const Scenario& s)
    {
        std::mt19937 rng (1234);
        auto conv = std::make_unique<Convolver<N>>();

        if (s.usedBeforeReset)
        {
            std::vector<Load> earlier;
            for (std::size_t k = 0; k < N; ++k)
                earlier.push_back ({ 0, k, randomPartition (rng) });
            std::vector<float> noise (3 * B + 100, 0.5f);
            run (*conv, noise, earlier);
            conv->reset();
        }

        std::vector<Load> loads;
        for (std::size_t n = 0; n < s.loadCount; ++n)
        {
            const std::size_t call = s.loadStart + n * s.loadStride;
            const std::size_t k = s.order == Order::random          ? rng() % N
                                : s.order == Order::skippingFirst ? 1 + n % (N - 1)
                                                                  : n % N;
            loads.push_back ({ call, k, randomPartition (rng) });
        }

        KernelTimeline timeline (N);
        for (const auto& l : loads)
            timeline.add (l);

        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> x (s.blocks * B);
        for (auto& v : x)
            v = dist (rng);

        const std::vector<float> y = run (*conv, x, loads);

        std::vector<std::size_t> times;
        if (s.checks == 0)
            for (std::size_t t = 0; t < x.size(); ++t)
                times.push_back (t);
        else
            for (std::size_t n = 0; n < s.checks; ++n)
            {
                // Block edges and interior points alike.
                static constexpr std::size_t offsets[] = { 0, 1, 255, B - 2, B - 1 };
                times.push_back ((rng() % s.blocks) * B + offsets[n % 5]);
            }

        double sumSquares = 0.0, worst = 0.0;
        std::size_t worstAt = 0;
        for (std::size_t t : times)
        {
            const double expected = expectedOutput (x, timeline, N, t);
            sumSquares += expected * expected;
            const double error = std::abs (expected - y[t]);
            if (error > worst)
            {
                worst = error;
                worstAt = t;
            }
        }
        const double rms = std::sqrt (sumSquares / static_cast<double> (times.size()));
        ASSERT_GT (rms, 0.0);
        EXPECT_LE (worst, 1e-5 * rms) << "worst error at call " << worstAt << ", output RMS " << rms;
    }
};

TEST_P (ConvolutionAccuracy, MatchesDirectConvolution)
{
    const Scenario& s = GetParam();
    if (s.partitions == 4)
        check<4> (s);
    else
        check<686> (s);
}

// Loads every 97 calls (coprime with the block size) land at every position
// of a block. Cycling the head's partitions 1 to 3 over 3 x 512 loads puts
// each of them at every position, in particular right before and right
// after its share of the spread sum was accumulated.
INSTANTIATE_TEST_SUITE_P (
    CallPatterns, ConvolutionAccuracy,
    ::testing::Values (
        Scenario { "head_loaded_up_front", 4, 24, false, 0, 0, Order::cyclic, 4, 0 },
        Scenario { "head_reset_after_use", 4, 24, true, 0, 0, Order::cyclic, 4, 0 },
        Scenario { "head_loaded_mid_block", 4, 24, false, 1300, 0, Order::cyclic, 4, 0 },
        Scenario { "head_changes_at_every_block_position", 4, 296, false, 50, 97, Order::skippingFirst, 3 * 512, 0 },
        Scenario { "head_random_changes", 4, 104, false, 50, 97, Order::random, 540, 0 },
        Scenario { "tail_loaded_up_front", 686, 692, false, 0, 0, Order::cyclic, 686, 1500 },
        Scenario { "tail_staged_reload_over_running_input", 686, 700, true, 0, 154, Order::cyclic, 2 * 686, 1500 },
        Scenario { "tail_random_changes", 686, 720, false, 1000, 97, Order::random, 3700, 1500 }),
    [] (const auto& info) { return info.param.name; });

// An impulse through a unit-impulse partition k comes out at exactly one call.
struct ImpulseCase
{
    std::size_t partitions;
    std::size_t k;
    std::size_t inputAt;
};

class ConvolutionImpulse : public ::testing::TestWithParam<ImpulseCase>
{
protected:
    template <std::size_t N>
    void check (const ImpulseCase& c)
    {
        auto conv = std::make_unique<Convolver<N>>();
        conv->loadPartition (c.k, unitImpulse());

        const std::size_t expectedAt = c.inputAt + B - 1 + B * c.k;
        std::size_t wrong = 0;
        for (std::size_t t = 0; t < expectedAt + 2 * B; ++t)
        {
            const float y = conv->processed (t == c.inputAt ? 1.0f : 0.0f);
            if (t == expectedAt)
                EXPECT_NEAR (y, 1.0f, 1e-6f) << "call " << t;
            else if (std::abs (y) > 1e-6f && wrong++ < 5)
                ADD_FAILURE() << "output " << y << " at call " << t;
        }
        EXPECT_EQ (wrong, 0u);
    }
};

TEST_P (ConvolutionImpulse, ComesOutAtOneCall)
{
    const auto& c = GetParam();
    if (c.partitions == 4)
        check<4> (c);
    else
        check<686> (c);
}

INSTANTIATE_TEST_SUITE_P (Partitions, ConvolutionImpulse,
                          ::testing::Values (ImpulseCase { 4, 0, 0 }, ImpulseCase { 4, 1, 0 },
                                             ImpulseCase { 4, 3, 0 }, ImpulseCase { 4, 2, 700 },
                                             ImpulseCase { 686, 0, 0 }, ImpulseCase { 686, 1, 300 },
                                             ImpulseCase { 686, 345, 0 }, ImpulseCase { 686, 685, 0 }));

// A phase given to reset only moves the calls at which blocks end: the output
// is that of phase 0, for a whole tail kernel and for an impulse.
TEST (Convolution, OutputDoesNotDependOnTheBlockPhase)
{
    constexpr std::size_t N = 686;
    std::mt19937 rng (99);
    std::vector<Partition> kernel;
    for (std::size_t k = 0; k < N; ++k)
        kernel.push_back (randomPartition (rng));
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x (5 * B);
    for (auto& v : x)
        v = dist (rng);

    auto outputAt = [&] (std::size_t phase) {
        auto conv = std::make_unique<Convolver<N>>();
        conv->reset (phase);
        std::vector<Load> loads;
        for (std::size_t k = 0; k < N; ++k)
            loads.push_back ({ 0, k, kernel[k] });
        return run (*conv, x, loads);
    };

    const auto reference = outputAt (0);
    double sumSquares = 0.0;
    for (float v : reference)
        sumSquares += (double) v * v;
    const double rms = std::sqrt (sumSquares / (double) reference.size());
    ASSERT_GT (rms, 0.0);
    for (const std::size_t phase : { std::size_t { 1 }, std::size_t { 256 }, B - 1, B + 3 })
    {
        const auto y = outputAt (phase);
        double worst = 0.0;
        for (std::size_t t = 0; t < y.size(); ++t)
            worst = std::max (worst, (double) std::abs (y[t] - reference[t]));
        EXPECT_LE (worst, 1e-5 * rms) << "phase " << phase;
    }

    auto head = std::make_unique<Convolver<4>>();
    head->reset (256);
    head->loadPartition (1, unitImpulse());
    for (std::size_t t = 0; t < 3 * B; ++t)
    {
        const float y = head->processed (t == 10 ? 1.0f : 0.0f);
        ASSERT_NEAR (y, t == 10 + B - 1 + B ? 1.0f : 0.0f, 1e-6f) << t;
    }
}

// With no kernel, nothing comes out: not for loud input, not for non-finite
// input, not after a reset, not after a load at an index beyond the kernel.
TEST (Convolution, SilentWithoutKernelWhateverTheInput)
{
    const float inputs[] = { 1.0f, -1.0e6f, 3.0e4f, 1.0e-40f,
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN() };

    auto conv = std::make_unique<Convolver<4>>();
    auto feed = [&] (std::size_t calls, const char* stage)
    {
        std::size_t nonZero = 0;
        for (std::size_t t = 0; t < calls; ++t)
            if (conv->processed (inputs[t % std::size (inputs)]) != 0.0f)
                ++nonZero;
        EXPECT_EQ (nonZero, 0u) << stage;
    };

    feed (6 * B, "constructed");

    conv->loadPartition (4, unitImpulse());
    feed (6 * B, "load beyond the kernel");

    for (std::size_t k = 0; k < 4; ++k)
        conv->loadPartition (k, unitImpulse());
    for (std::size_t t = 0; t < 3 * B + 17; ++t)
        conv->processed (0.25f);
    conv->reset();
    feed (6 * B, "reset");
}

// Non-finite input is taken as silence: it leaves no trace once it is past.
TEST (Convolution, NonFiniteInputDoesNotPoisonTheOutput)
{
    auto conv = std::make_unique<Convolver<4>>();
    conv->loadPartition (0, unitImpulse());
    conv->loadPartition (3, unitImpulse());

    std::size_t bad = 0;
    for (std::size_t t = 0; t < 8 * B; ++t)
    {
        const float x = t == 100 ? std::numeric_limits<float>::quiet_NaN()
                      : t == 900 ? std::numeric_limits<float>::infinity()
                                 : 0.5f;
        if (! std::isfinite (conv->processed (x)))
            ++bad;
    }
    EXPECT_EQ (bad, 0u);
}

TEST (Convolution, AllocatesNothingAfterConstruction)
{
    auto head = std::make_unique<Convolver<4>>();
    auto tail = std::make_unique<Convolver<686>>();
    std::mt19937 rng (7);
    const Partition p = randomPartition (rng);

    AllocationGuard::ScopedAllocationWatch watch;
    for (std::size_t k = 0; k < 686; ++k)
        tail->loadPartition (k, p);
    for (std::size_t k = 0; k < 4; ++k)
        head->loadPartition (k, p);
    float sink = 0.0f;
    for (std::size_t t = 0; t < 12 * B; ++t)
    {
        if (t % 333 == 0)
            tail->loadPartition (t % 686, p);
        sink += head->processed (0.1f) + tail->processed (-0.1f);
    }
    head->reset();
    tail->reset();
    for (std::size_t t = 0; t < 2 * B; ++t)
        sink += head->processed (0.1f) + tail->processed (0.1f);
    const std::size_t allocations = watch.allocations();

    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (std::isfinite (sink));
}
} // namespace
