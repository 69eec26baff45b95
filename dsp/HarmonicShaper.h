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

    static std::array<float, numHarmonics> coefficients() noexcept
    {
        std::array<float, numHarmonics> c {};
        for (size_t n = 0; n < c.size(); ++n)
            c[n] = static_cast<float> (std::pow (10.0, levelsDb[n] / 20.0));
        return c;
    }

    StereoSample processed (StereoSample y) const noexcept
    {
        const auto even = static_cast<float> (parityWeights[0]);
        const auto odd = static_cast<float> (parityWeights[1]);
        const StereoSample twoY = y + y;

        StereoSample previous { 1.0f, 1.0f }; // T0
        StereoSample current = y;             // T1
        StereoSample out = harmonics[0] * current;
        for (int n = 2; n <= numHarmonics; ++n)
        {
            const StereoSample nextTerm = twoY * current - previous;
            previous = current;
            current = nextTerm;
            out = out + harmonics[(size_t) n - 1] * ((n % 2 == 0 ? even : odd) * current);
        }
        return out;
    }
};
