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

// Runs a run of stereo samples through three second-order filters in a row,
// with a gain per sample between the first and the second: first, times
// gains[t], second, third. The second and third are each weighed against their
// input per sample (weights 1: the filter's output, 0: its input, both to the
// bit; between: in + (out - in) * weight), which fades a filter in or out. Two
// four-lane vectors hold them: the first on sample t beside the second on
// sample t - 1, and the third on sample t - 2, so the three recursions run side
// by side instead of one after the other. The same operations on the same
// values as processed() of each filter in turn, so the outputs and states are
// those of the samples one by one through all three.
template <FilterType FirstType, FilterType SecondType, FilterType ThirdType>
void processRun (SVF<StereoSample, 2, FirstType>& first, const float* gains, SVF<StereoSample, 2, SecondType>& second,
                 const float* secondWeights, SVF<StereoSample, 2, ThirdType>& third, const float* thirdWeights,
                 StereoSample* samples, int numSamples) noexcept
{
#if defined(__GNUC__)
    using Quad = float __attribute__ ((vector_size (16)));
    using Mask = int __attribute__ ((vector_size (16)));
    // Lanes: left and right of the first, then of the second; the third in the lower half of its own.
    struct Lanes
    {
        Quad s1, s2, g, a, inverseD;
        Mask takeLowpass;
    };
    auto lanes = [] (auto& lower, auto& upper, bool lowerIsLowpass, bool upperIsLowpass)
    {
        const float aLower = lower.g + lower.k, aUpper = upper.g + upper.k;
        const float dLower = 1.0f / (lower.g * aLower + 1.0f), dUpper = 1.0f / (upper.g * aUpper + 1.0f);
        const auto& l = lower.state[0];
        const auto& u = upper.state[0];
        const int lowerMask = lowerIsLowpass ? -1 : 0, upperMask = upperIsLowpass ? -1 : 0;
        return Lanes { Quad { l.s1.left, l.s1.right, u.s1.left, u.s1.right }, Quad { l.s2.left, l.s2.right, u.s2.left, u.s2.right },
                       Quad { lower.g, lower.g, upper.g, upper.g }, Quad { aLower, aLower, aUpper, aUpper },
                       Quad { dLower, dLower, dUpper, dUpper }, Mask { lowerMask, lowerMask, upperMask, upperMask } };
    };
    Lanes p = lanes (first, second, FirstType == FilterType::lowpass, SecondType == FilterType::lowpass);
    Lanes q = lanes (third, third, ThirdType == FilterType::lowpass, ThirdType == FilterType::lowpass);

    // One step of the sections in a vector; `keep` holds the state of lanes without a sample.
    auto step = [] (Lanes& f, Quad in, Mask keep, Quad weight)
    {
        const Quad hp = (in - f.a * f.s1 - f.s2) * f.inverseD;
        const Quad t1 = f.g * hp;
        const Quad bp = f.s1 + t1;
        const Quad t2 = f.g * bp;
        const Quad lp = f.s2 + t2;
        f.s1 = keep ? f.s1 : bp + t1;
        f.s2 = keep ? f.s2 : lp + t2;
        const Quad out = f.takeLowpass ? lp : hp;
        const Quad faded = in + (out - in) * weight;
        return weight == 1.0f ? out : (weight == 0.0f ? in : faded);
    };

    Quad outP {}, outQ {};
    for (int t = 0; t < numSamples + 2; ++t)
    {
        const StereoSample x = t < numSamples ? samples[t] : StereoSample {};
        const float gain = t >= 1 && t <= numSamples ? gains[t - 1] : 0.0f;
        const Quad inP { x.left, x.right, outP[0] * gain, outP[1] * gain };
        const Quad inQ { outP[2], outP[3], 0.0f, 0.0f };
        const int firstIdle = t < numSamples ? 0 : -1, secondIdle = t >= 1 && t <= numSamples ? 0 : -1;
        const int thirdIdle = t >= 2 ? 0 : -1;
        const float secondWeight = t >= 1 && t <= numSamples ? secondWeights[t - 1] : 1.0f;
        const float thirdWeight = t >= 2 ? thirdWeights[t - 2] : 1.0f;
        outP = step (p, inP, Mask { firstIdle, firstIdle, secondIdle, secondIdle }, Quad { 1.0f, 1.0f, secondWeight, secondWeight });
        outQ = step (q, inQ, Mask { thirdIdle, thirdIdle, -1, -1 }, Quad { thirdWeight, thirdWeight, 1.0f, 1.0f });
        if (t >= 2)
            samples[t - 2] = { outQ[0], outQ[1] };
    }
    first.state[0] = { { p.s1[0], p.s1[1] }, { p.s2[0], p.s2[1] } };
    second.state[0] = { { p.s1[2], p.s1[3] }, { p.s2[2], p.s2[3] } };
    third.state[0] = { { q.s1[0], q.s1[1] }, { q.s2[0], q.s2[1] } };
#else
    auto weighed = [] (StereoSample in, StereoSample out, float weight)
    {
        return weight == 1.0f ? out : (weight == 0.0f ? in : in + (out - in) * weight);
    };
    for (int i = 0; i < numSamples; ++i)
    {
        const StereoSample x = first.processed (samples[i]) * gains[i];
        const StereoSample y = weighed (x, second.processed (x), secondWeights[i]);
        samples[i] = weighed (y, third.processed (y), thirdWeights[i]);
    }
#endif
}
