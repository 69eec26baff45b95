#pragma once

#include "dsp/StereoSample.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvex
{
// Adds a fixed series of harmonics to a signal in [-1, 1]: the sum of
// Chebyshev polynomials T1..T25 of the input, weighted by the levels below
// and, for even and odd orders, by the two parity weights. A full-scale cosine
// gains its n-th harmonic at that weight relative to the fundamental.
//
// The sum is a fixed curve, so it is worked out once per process in double
// precision at 16,384 steps over [-1, 1] and read with linear interpolation:
// within 1.5e-7 of the exact sum everywhere (a float evaluation of the
// polynomials is within 2e-7), at a sixth of the cost per sample. Inputs
// outside [-1, 1] read the curve's end values.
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

    static constexpr int steps = 16384;
    using Curve = std::array<float, steps + 2>; // one spare point: the top step reads past 1

    // The weight of harmonic n (n = 1..25).
    static double weight (int n) noexcept
    {
        return std::pow (10.0, levelsDb[static_cast<std::size_t> (n - 1)] / 20.0) * (n % 2 == 0 ? evenWeight : oddWeight);
    }

    // The weighted sum at y, in double precision.
    static double exact (double y) noexcept
    {
        static const auto weights = []
        {
            std::array<double, numHarmonics + 1> w {};
            for (int n = 1; n <= numHarmonics; ++n)
                w[static_cast<std::size_t> (n)] = weight (n);
            return w;
        }();
        double previous = 1.0, current = y;
        double sum = weights[1] * y;
        for (std::size_t n = 2; n <= numHarmonics; ++n)
        {
            const double next = 2.0 * y * current - previous;
            previous = current;
            current = next;
            sum += weights[n] * current;
        }
        return sum;
    }

    // The process-wide curve, made by its first user (thread-safe): every shaper takes
    // it when constructed, off the audio thread.
    static const Curve& curve()
    {
        static const Curve values = []
        {
            Curve v {};
            for (int i = 0; i < static_cast<int> (v.size()); ++i)
                v[static_cast<std::size_t> (i)] = static_cast<float> (exact (std::min (1.0, -1.0 + 2.0 * i / steps)));
            return v;
        }();
        return values;
    }

    float processed (float y) const noexcept
    {
        // Written so that NaN reads the curve's start instead of indexing anywhere.
        const float scaled = (y + 1.0f) * (0.5f * steps);
        const float x = scaled > 0.0f ? std::min (scaled, static_cast<float> (steps)) : 0.0f;
        // x lies in [0, steps]: the conversion through int gives the same index as any other,
        // and is one instruction.
        const int i = static_cast<int> (x);
        const float f = x - static_cast<float> (i);
        const float a = (*values)[static_cast<std::size_t> (i)], b = (*values)[static_cast<std::size_t> (i) + 1];
        return a + f * (b - a);
    }

    StereoSample processed (StereoSample y) const noexcept { return { processed (y.left), processed (y.right) }; }

    // A run of pairs in place, the same values as processed(): two pairs at a time, the
    // positions and the interpolation in four-lane vectors, the curve read lane by lane.
    void process (StereoSample* y, int numSamples) const noexcept
    {
        int i = 0;
#if defined(__GNUC__)
        using Quad = float __attribute__ ((vector_size (16)));
        using Ints = int __attribute__ ((vector_size (16)));
        using Pair = float __attribute__ ((vector_size (8))); // a point of the curve and the next
        const Quad top = Quad {} + static_cast<float> (steps), zero {};
        const float* curvePoints = values->data();
        for (; i + 1 < numSamples; i += 2)
        {
            const Quad in { y[i].left, y[i].right, y[i + 1].left, y[i + 1].right };
            const Quad scaled = (in + 1.0f) * (0.5f * steps);
            const Quad x = scaled > zero ? (top < scaled ? top : scaled) : zero;
            const Ints whole = __builtin_convertvector (x, Ints);
            const Quad f = x - __builtin_convertvector (whole, Quad);
            Pair ab[4];
            for (int lane = 0; lane < 4; ++lane)
                __builtin_memcpy (&ab[lane], curvePoints + whole[lane], sizeof (Pair));
            const Quad ab01 = __builtin_shufflevector (ab[0], ab[1], 0, 1, 2, 3), ab23 = __builtin_shufflevector (ab[2], ab[3], 0, 1, 2, 3);
            const Quad a = __builtin_shufflevector (ab01, ab23, 0, 2, 4, 6), b = __builtin_shufflevector (ab01, ab23, 1, 3, 5, 7);
            const Quad out = a + f * (b - a);
            y[i] = { out[0], out[1] };
            y[i + 1] = { out[2], out[3] };
        }
#endif
        for (; i < numSamples; ++i)
            y[i] = processed (y[i]);
    }

private:
    const Curve* values = &curve();
};
} // namespace orvex
