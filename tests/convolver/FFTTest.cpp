#include "dsp/FFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

// Several products in one call, each sum kept in registers over its products, give every
// sum the bits of its products made one call after the other; a sum marked fresh starts
// from zero whatever its memory holds. For each shape the convolver uses, over a range
// with the real DC and Nyquist bins, a range inside, and one that ends off a vector.
TEST (FFT, ProductsInOneCallEqualTheProductsOneAfterTheOther)
{
    using namespace fftDetail;
    constexpr std::size_t half = 64;
    std::vector<MultiplyAccumulateProducts> implementations { &multiplyAccumulateProductsBaseline };
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (cpu::hasAvx2AndFma())
        implementations.push_back (&multiplyAccumulateProductsAvx2);
#endif
    const std::pair<std::size_t, std::size_t> shapes[] { { 1, 1 }, { 1, 4 }, { 2, 4 }, { 3, 3 }, { 3, 6 }, { 4, 8 } };
    const std::pair<std::size_t, std::size_t> ranges[] { { 0, half }, { 16, 48 }, { 8, 21 } };

    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    auto spectrum = [&]
    {
        std::vector<float> s (2 * half);
        for (auto& v : s)
            v = dist (rng);
        return s;
    };
    for (const auto& implementation : implementations)
        for (const auto& [sums, count] : shapes)
            for (const auto& [begin, end] : ranges)
                for (const bool fresh : { false, true })
                {
                    std::vector<std::vector<float>> a, b, together, apart;
                    for (std::size_t i = 0; i < count; ++i)
                    {
                        a.push_back (spectrum());
                        b.push_back (spectrum());
                    }
                    Products p;
                    p.sums = sums;
                    p.count = count;
                    for (std::size_t j = 0; j < sums; ++j)
                    {
                        apart.push_back (fresh ? std::vector<float> (2 * half, 0.0f) : spectrum());
                        together.push_back (fresh ? std::vector<float> (2 * half, std::nanf ("")) : apart.back());
                        p.fresh[j] = fresh;
                    }
                    for (std::size_t i = 0; i < count; ++i)
                    {
                        p.a[i] = a[i].data();
                        p.b[i] = b[i].data();
                        Products one;
                        one.a[0] = a[i].data();
                        one.b[0] = b[i].data();
                        one.acc[0] = apart[i % sums].data();
                        one.count = 1;
                        implementation (one, half, begin, end, 0.25f);
                    }
                    for (std::size_t j = 0; j < sums; ++j)
                        p.acc[j] = together[j].data();
                    implementation (p, half, begin, end, 0.25f);

                    for (std::size_t j = 0; j < sums; ++j)
                        for (std::size_t k = begin; k < end; ++k)
                            for (const std::size_t at : { k, half + k })
                                ASSERT_EQ (std::memcmp (&together[j][at], &apart[j][at], sizeof (float)), 0)
                                    << "sums " << sums << ", products " << count << ", bins " << begin << ".." << end
                                    << (fresh ? ", fresh" : "") << ", sum " << j << ", float " << at;
                }
}
