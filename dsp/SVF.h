#pragma once

#include "dsp/ProcessSetup.h"
#include "dsp/StereoSample.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvex
{
enum class FilterType
{
    lowpass = 0,
    highpass = 1
};

// One step of a second-order state-variable section in trapezoidal-integrator form, over
// any lane type T (a stereo pair, or a vector holding several sections' lanes) and
// coefficient type C (one float, or a vector of them). `a` is g + k and `inverseD` is
// 1 / (g * a + 1); the section's states after the step come back beside its outputs. The
// filter below and every pipelined run of sections take this one step, so they give the
// same bits.
template <typename T>
struct SvfStep
{
    T lowpass, highpass, nextS1, nextS2;
};

template <typename T, typename C>
inline SvfStep<T> svfStep (T in, T s1, T s2, C g, C a, C inverseD) noexcept
{
    const T hp = (in - a * s1 - s2) * inverseD;
    const T t1 = g * hp;
    const T bp = s1 + t1;
    const T t2 = g * bp;
    const T lp = s2 + t2;
    return { lp, hp, bp + t1, lp + t2 };
}

// A cascade of Order / 2 identical second-order state-variable sections in
// trapezoidal-integrator form. All sections share g and k (Q = 1/sqrt 2), so
// each one is 3 dB down at the cutoff. T is the sample type (StereoSample in
// the engine); both channels use the same coefficients.
//
// setCutoff keeps the cutoff at or below 0.49 of the sample rate: the tangent
// has no usable value beyond Nyquist.
template <typename T, int Order, FilterType Type>
struct SVF
{
    static_assert (Order >= 2 && Order % 2 == 0, "the order is a positive multiple of two");
    static constexpr int numSections = Order / 2;

    struct Section
    {
        T s1 {};
        T s2 {};
    };

    float sampleRate = 0.0f;
    float g = 0.0f;
    float cutoff = 0.0f;
    float k = 1.4142135f;
    std::array<Section, static_cast<size_t> (numSections)> state {};
    float gRate = 0.0f; // the rate g was last worked out for, with `cutoff`

    // Writes cutoff and the prewarped gain g = tan(pi * cutoff / sampleRate),
    // evaluated in double precision from the single-precision fields. The engine sets
    // the same cutoff block after block: the tangent is taken only when it changes.
    void setCutoff (float hz) noexcept
    {
        if (! (sampleRate > 0.0f))
        {
            cutoff = hz;
            g = 0.0f;
            return;
        }

        hz = std::clamp (hz, 0.0f, 0.49f * sampleRate);
        if (hz == cutoff && sampleRate == gRate)
            return;

        gRate = sampleRate;
        cutoff = hz;
        g = static_cast<float> (std::tan (3.141592653589793 * static_cast<double> (cutoff)
                                          / static_cast<double> (sampleRate)));
    }

    // The rate the cutoff is taken against; the cutoff is set again by the next setCutoff.
    void prepare (const ProcessSetup& setup) noexcept
    {
        sampleRate = static_cast<float> (setup.sampleRate);
        reset();
    }

    void reset() noexcept { state = {}; }

    // Runs the section covering orders N and N + 1, then the following ones.
    // The shared terms are worked out once per call for all sections.
    template <int N = 0>
    T processed (T x) noexcept
    {
        const float a = g + k;
        const float d = g * a + 1.0f;
        return processed<N> (x, a, 1.0f / d);
    }

    // A run of stereo pairs in place, with two sections in each four-lane vector. Section j
    // works on sample t - j at step t, so at every step all sections work at once on
    // different samples, each on the output its predecessor gave one step before; a
    // cascade of S sections takes n + S - 1 steps for n samples, and while it fills and
    // drains the sections with no sample of this run keep their state. Each section takes
    // the same step on the same values as processed(), so the outputs and the final states
    // are those of the samples one by one: what it saves is the wait of each sample on all
    // its sections in turn.
    //
    // Vector v holds sections v and v + S / 2, so that each vector's input comes whole from
    // the vector before it (the first's from the new sample and the last vector): a section
    // never waits within its own vector on the one before it, which would chain the two
    // recursions into one twice as long.
    void process (StereoSample* samples, int numSamples) noexcept
    {
#if defined(__GNUC__)
        if constexpr (numSections % 2 == 0)
        {
            using Quad = float __attribute__ ((vector_size (16)));
            using Mask = int __attribute__ ((vector_size (16)));
            constexpr int numVectors = numSections / 2;

            // Lanes: left and right of section v, then of section v + numVectors.
            Quad s1[(size_t) numVectors], s2[(size_t) numVectors], out[(size_t) numVectors];
            for (int v = 0; v < numVectors; ++v)
            {
                const auto& lower = state[(size_t) v];
                const auto& upper = state[(size_t) (v + numVectors)];
                s1[v] = Quad { lower.s1.left, lower.s1.right, upper.s1.left, upper.s1.right };
                s2[v] = Quad { lower.s2.left, lower.s2.right, upper.s2.left, upper.s2.right };
                out[v] = Quad {};
            }

            const float a = g + k;
            const float d = g * a + 1.0f;
            const float inverseD = 1.0f / d;

            const int lastSection = numSections - 1;
            for (int t = 0; t < numSamples + lastSection; ++t)
            {
                // Each section takes its predecessor's previous output; the first takes the new sample.
                const StereoSample x = t < numSamples ? samples[t] : StereoSample {};
                Quad in[(size_t) numVectors];
                in[0] = __builtin_shufflevector (Quad { x.left, x.right, 0.0f, 0.0f }, out[numVectors - 1], 0, 1, 4, 5);
                for (int v = 1; v < numVectors; ++v)
                    in[v] = out[v - 1];

                // Sections with a sample of this run at this step: t - j in [0, numSamples).
                const bool filling = t < lastSection || t >= numSamples;
                for (int v = 0; v < numVectors; ++v)
                {
                    const auto step = svfStep (in[v], s1[v], s2[v], g, a, inverseD);
                    out[v] = Type == FilterType::lowpass ? step.lowpass : step.highpass;

                    if (filling)
                    {
                        const int lower = t - v, upper = lower - numVectors;
                        const bool lowerActive = lower >= 0 && lower < numSamples;
                        const bool upperActive = upper >= 0 && upper < numSamples;
                        const Mask keep { lowerActive ? 0 : -1, lowerActive ? 0 : -1, upperActive ? 0 : -1, upperActive ? 0 : -1 };
                        s1[v] = keep ? s1[v] : step.nextS1;
                        s2[v] = keep ? s2[v] : step.nextS2;
                    }
                    else
                    {
                        s1[v] = step.nextS1;
                        s2[v] = step.nextS2;
                    }
                }

                if (t >= lastSection)
                    samples[t - lastSection] = { out[numVectors - 1][2], out[numVectors - 1][3] };
            }

            for (int v = 0; v < numVectors; ++v)
            {
                state[(size_t) v] = { { s1[v][0], s1[v][1] }, { s2[v][0], s2[v][1] } };
                state[(size_t) (v + numVectors)] = { { s1[v][2], s1[v][3] }, { s2[v][2], s2[v][3] } };
            }
            return;
        }
#endif
        for (int i = 0; i < numSamples; ++i)
            samples[i] = processed (samples[i]);
    }

private:
    template <int N>
    T processed (T v, float a, float inverseD) noexcept
    {
        auto& [s1, s2] = state[static_cast<size_t> (N / 2)];
        const auto step = svfStep (v, s1, s2, g, a, inverseD);
        s1 = step.nextS1;
        s2 = step.nextS2;

        const T out = Type == FilterType::lowpass ? step.lowpass : step.highpass;
        if constexpr (N + 2 < Order)
            return processed<N + 2> (out, a, inverseD);
        else
            return out;
    }
};
} // namespace orvex
