#pragma once

#include "dsp/SVF.h"
#include "dsp/StereoSample.h"

// Runs a many-section SVF cascade over a run of stereo samples with two
// sections in each four-lane vector. Section j works on sample t - j at step
// t, so at every step all sections work at once on different samples, each on
// the output its predecessor gave one step before; a cascade of S sections
// takes n + S - 1 steps for n samples, and while it fills and drains the
// sections with no sample of this run keep their state.
//
// Every section performs the same operations, in the same order, on the same
// values as SVF::processed, so the outputs and the final states are those of
// running the samples one by one through the filter: only the order in which
// independent work is done changes. What it saves is the wait of each sample
// on all its sections in turn.
template <int Order, FilterType Type>
void processRun (SVF<StereoSample, Order, Type>& filter, StereoSample* samples, int numSamples) noexcept
{
#if defined(__GNUC__)
    constexpr int numSections = Order / 2;
    if constexpr (numSections % 2 == 0)
    {
        using Quad = float __attribute__ ((vector_size (16)));
        using Mask = int __attribute__ ((vector_size (16)));
        constexpr int numVectors = numSections / 2;

        // Lanes: left and right of section 2v, then of section 2v + 1.
        Quad s1[numVectors], s2[numVectors], out[numVectors];
        for (int v = 0; v < numVectors; ++v)
        {
            const auto& lower = filter.state[(size_t) (2 * v)];
            const auto& upper = filter.state[(size_t) (2 * v + 1)];
            s1[v] = Quad { lower.s1.left, lower.s1.right, upper.s1.left, upper.s1.right };
            s2[v] = Quad { lower.s2.left, lower.s2.right, upper.s2.left, upper.s2.right };
            out[v] = Quad {};
        }

        const float g = filter.g;
        const float a = g + filter.k;
        const float d = g * a + 1.0f;
        const float inverseD = 1.0f / d;

        const int lastSection = numSections - 1;
        for (int t = 0; t < numSamples + lastSection; ++t)
        {
            // Each section takes its predecessor's previous output; the first takes the new sample.
            const StereoSample x = t < numSamples ? samples[t] : StereoSample {};
            Quad in[numVectors];
            in[0] = __builtin_shufflevector (Quad { x.left, x.right, 0.0f, 0.0f }, out[0], 0, 1, 4, 5);
            for (int v = 1; v < numVectors; ++v)
                in[v] = __builtin_shufflevector (out[v - 1], out[v], 2, 3, 4, 5);

            // Sections with a sample of this run at this step: t - j in [0, numSamples).
            const bool filling = t < lastSection || t >= numSamples;
            for (int v = 0; v < numVectors; ++v)
            {
                const Quad hp = (in[v] - a * s1[v] - s2[v]) * inverseD;
                const Quad t1 = g * hp;
                const Quad bp = s1[v] + t1;
                const Quad t2 = g * bp;
                const Quad lp = s2[v] + t2;
                const Quad next1 = bp + t1;
                const Quad next2 = lp + t2;
                out[v] = Type == FilterType::lowpass ? lp : hp;

                if (filling)
                {
                    const int lower = t - 2 * v, upper = lower - 1;
                    const bool lowerActive = lower >= 0 && lower < numSamples;
                    const bool upperActive = upper >= 0 && upper < numSamples;
                    const Mask keep { lowerActive ? 0 : -1, lowerActive ? 0 : -1, upperActive ? 0 : -1, upperActive ? 0 : -1 };
                    s1[v] = keep ? s1[v] : next1;
                    s2[v] = keep ? s2[v] : next2;
                }
                else
                {
                    s1[v] = next1;
                    s2[v] = next2;
                }
            }

            if (t >= lastSection)
                samples[t - lastSection] = { out[numVectors - 1][2], out[numVectors - 1][3] };
        }

        for (int v = 0; v < numVectors; ++v)
        {
            filter.state[(size_t) (2 * v)] = { { s1[v][0], s1[v][1] }, { s2[v][0], s2[v][1] } };
            filter.state[(size_t) (2 * v + 1)] = { { s1[v][2], s1[v][3] }, { s2[v][2], s2[v][3] } };
        }
        return;
    }
#endif
    for (int i = 0; i < numSamples; ++i)
        samples[i] = filter.processed (samples[i]);
}

// Runs a run of stereo samples through two second-order filters in a row
// (first, then second) with both in one four-lane vector: the first on sample
// t in the lower lanes, the second on the first's output for sample t - 1 in
// the upper ones. The same operations on the same values as processed() of
// each filter in turn, so the outputs and states are those of the samples one
// by one through both.
template <FilterType FirstType, FilterType SecondType>
void processRun (SVF<StereoSample, 2, FirstType>& first, SVF<StereoSample, 2, SecondType>& second,
                 StereoSample* samples, int numSamples) noexcept
{
#if defined(__GNUC__)
    using Quad = float __attribute__ ((vector_size (16)));
    using Mask = int __attribute__ ((vector_size (16)));
    auto& [f1, f2] = first.state[0];
    auto& [g1, g2] = second.state[0];
    Quad s1 { f1.left, f1.right, g1.left, g1.right };
    Quad s2 { f2.left, f2.right, g2.left, g2.right };

    const float a1 = first.g + first.k, a2 = second.g + second.k;
    const float inverse1 = 1.0f / (first.g * a1 + 1.0f), inverse2 = 1.0f / (second.g * a2 + 1.0f);
    const Quad g { first.g, first.g, second.g, second.g };
    const Quad a { a1, a1, a2, a2 };
    const Quad inverseD { inverse1, inverse1, inverse2, inverse2 };
    constexpr Mask takeLowpass { FirstType == FilterType::lowpass ? -1 : 0, FirstType == FilterType::lowpass ? -1 : 0,
                                 SecondType == FilterType::lowpass ? -1 : 0, SecondType == FilterType::lowpass ? -1 : 0 };

    Quad out {};
    for (int t = 0; t <= numSamples; ++t)
    {
        const StereoSample x = t < numSamples ? samples[t] : StereoSample {};
        const Quad in { x.left, x.right, out[0], out[1] };
        const Quad hp = (in - a * s1 - s2) * inverseD;
        const Quad t1 = g * hp;
        const Quad bp = s1 + t1;
        const Quad t2 = g * bp;
        const Quad lp = s2 + t2;
        out = takeLowpass ? lp : hp;
        // The first has no sample at the last step, the second none at the first.
        const Mask keep { t == numSamples ? -1 : 0, t == numSamples ? -1 : 0, t == 0 ? -1 : 0, t == 0 ? -1 : 0 };
        s1 = keep ? s1 : bp + t1;
        s2 = keep ? s2 : lp + t2;
        if (t > 0)
            samples[t - 1] = { out[2], out[3] };
    }
    first.state[0] = { { s1[0], s1[1] }, { s2[0], s2[1] } };
    second.state[0] = { { s1[2], s1[3] }, { s2[2], s2[3] } };
#else
    for (int i = 0; i < numSamples; ++i)
        samples[i] = second.processed (first.processed (samples[i]));
#endif
}
