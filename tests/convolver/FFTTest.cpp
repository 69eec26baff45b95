#include "dsp/FFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace orvex;

namespace
{
constexpr std::size_t size = 1024;
using Transform = FFT<size>;
using Buffer = Transform::Buffer;

Buffer randomBlock (std::mt19937& rng)
{
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    Buffer b;
    for (auto& v : b)
        v = dist (rng);
    return b;
}

// Forward transforms of a and b, accumulated with scale 1/N onto the spectrum
// of c, then inverted: N c plus the circular convolution of a and b. Random
// signals excite every bin, DC and Nyquist included.
TEST (FFT, AccumulatedProductInvertsToCircularConvolution)
{
    auto fft = std::make_unique<Transform>();

    for (unsigned seed : { 1u, 2u, 3u })
    {
        std::mt19937 rng (seed);
        const Buffer a = randomBlock (rng), b = randomBlock (rng), c = randomBlock (rng);

        Buffer sa = a, sb = b, acc = c;
        fft->forward (sa);
        fft->forward (sb);
        fft->forward (acc);
        fft->multiplyAccumulate (sa, sb, acc, 1.0f / size);
        fft->inverse (acc);

        double worst = 0.0;
        for (std::size_t n = 0; n < size; ++n)
        {
            double expected = static_cast<double> (size) * c[n];
            for (std::size_t i = 0; i < size; ++i)
                expected += static_cast<double> (a[i]) * b[(n + size - i) % size];
            worst = std::max (worst, std::abs (expected - acc[n]));
        }
        // Terms are O(1) and the convolution sums 1024 of them: values are O(30..1000).
        EXPECT_LT (worst, 2e-3) << "seed " << seed;
    }
}

// The planner is not thread-safe; instances made on several threads at once
// (several plug-in instances being created) must still come out working.
TEST (FFT, InstancesCanBeBuiltOnSeveralThreadsAtOnce)
{
    constexpr int threads = 4;
    std::vector<double> errors (threads, 1.0);
    std::vector<std::thread> pool;

    for (int t = 0; t < threads; ++t)
        pool.emplace_back ([t, &errors]
        {
            auto small = std::make_unique<FFT<256>>();
            auto large = std::make_unique<FFT<size>>();
            std::mt19937 rng (static_cast<unsigned> (t));
            const Buffer x = randomBlock (rng);
            Buffer y = x;
            large->forward (y);
            large->inverse (y);
            double worst = 0.0;
            for (std::size_t n = 0; n < size; ++n)
                worst = std::max (worst, std::abs (y[n] / double (size) - x[n]));
            errors[static_cast<std::size_t> (t)] = worst;
        });

    for (auto& th : pool)
        th.join();
    for (double e : errors)
        EXPECT_LT (e, 1e-6);
}
} // namespace
