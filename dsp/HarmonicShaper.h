#pragma once

#include "dsp/StereoSample.h"

#include <array>
#include <cmath>

// Adds a fixed series of harmonics to a signal in [-1, 1]: the sum of
// Chebyshev polynomials T1..T25 of the input, weighted by `harmonics` and,
// for even and odd orders, by the two `parityWeights`. A full-scale cosine
// gains its n-th harmonic at harmonics[n - 1] * weight relative to the
// fundamental.
struct HarmonicShaper
{
    static constexpr int numHarmonics = 25;

    // Level of harmonic n (n = 1..25) in dB relative to the fundamental.
    static constexpr std::array<double, numHarmonics> levelsDb {
        0.0,    -27.1, -28.8, -36.9,  -52.9, -64.5,  -69.3,  -81.2, -84.9,  -86.2,  -92.0,  -85.6,  -89.6,
        -105.9, -91.7, -90.9, -109.1, -94.0, -96.0,  -110.8, -101.6, -111.1, -130.0, -116.2, -120.0
    };

    static constexpr double evenWeight = 6.0;
    static constexpr double oddWeight = 1.0;

    std::array<float, numHarmonics> harmonics {};
    std::array<double, 2> parityWeights {}; // even orders, odd orders
    std::array<float, numHarmonics> weighted {}; // harmonics times their parity weight

    static std::array<float, numHarmonics> coefficients() noexcept
    {
        std::array<float, numHarmonics> c {};
        for (size_t n = 0; n < c.size(); ++n)
            c[n] = static_cast<float> (std::pow (10.0, levelsDb[n] / 20.0));
        return c;
    }

    // Combines the harmonics with the parity weights; call after changing either.
    void update() noexcept
    {
        const auto even = static_cast<float> (parityWeights[0]);
        const auto odd = static_cast<float> (parityWeights[1]);
        for (size_t i = 0; i < weighted.size(); ++i)
            weighted[i] = harmonics[i] * ((i + 1) % 2 == 0 ? even : odd);
    }

    // The polynomials come from two interleaved recurrences in steps of two,
    // T(n + 2) = 2 T2 T(n) - T(n - 2), one for the even and one for the odd
    // orders: half the dependency chain of the one-step recurrence. With GCC
    // and Clang both recurrences of both channels share one four-lane vector.
    StereoSample processed (StereoSample y) const noexcept
    {
        const StereoSample one { 1.0f, 1.0f };
        const StereoSample t2 = (y + y) * y - one;
        const StereoSample t3 = (y + y) * t2 - y;
#if defined(__GNUC__)
        using Quad = float __attribute__ ((vector_size (16)));
        const Quad twoT2 { t2.left + t2.left, t2.right + t2.right, t2.left + t2.left, t2.right + t2.right };
        Quad previous { 1.0f, 1.0f, y.left, y.right }; // T0, T1
        Quad current { t2.left, t2.right, t3.left, t3.right }; // T2, T3
        Quad sum = Quad { weighted[1], weighted[1], weighted[2], weighted[2] } * current;
        for (size_t n = 4; n < numHarmonics; n += 2)
        {
            const Quad next = twoT2 * current - previous;
            previous = current;
            current = next;
            sum += Quad { weighted[n - 1], weighted[n - 1], weighted[n], weighted[n] } * current;
        }
        const StereoSample first = weighted[0] * y;
        return { first.left + (sum[2] + sum[0]), first.right + (sum[3] + sum[1]) };
#else
        const StereoSample twoT2 = t2 + t2;
        StereoSample evenPrevious = one, even = t2;
        StereoSample oddPrevious = y, odd = t3;
        StereoSample evenSum = weighted[1] * even;
        StereoSample oddSum = weighted[2] * odd;
        for (size_t n = 4; n < numHarmonics; n += 2)
        {
            const StereoSample nextEven = twoT2 * even - evenPrevious;
            const StereoSample nextOdd = twoT2 * odd - oddPrevious;
            evenPrevious = even;
            even = nextEven;
            oddPrevious = odd;
            odd = nextOdd;
            evenSum += weighted[n - 1] * even;
            oddSum += weighted[n] * odd;
        }
        return weighted[0] * y + (oddSum + evenSum);
#endif
    }
};
