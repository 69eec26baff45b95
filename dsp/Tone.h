#pragma once

#include "dsp/LinearRamp.h"
#include "dsp/ProcessSetup.h"
#include "dsp/SVF.h"
#include "dsp/StereoSample.h"

#include <algorithm>

namespace orvex
{
// What follows the drive's saturation: its DC blocker and its level compensation (the
// makeup gain the drive hands over per sample), then the tone controls' lowpass and
// highpass. The three filters run as one pipelined kernel: the blocker on sample t, the
// lowpass on sample t - 1 and the highpass on sample t - 2, each in a vector of its own, so
// the three recursions run side by side instead of one after the other, each section
// taking the same step on the same values as its filter's processed().
//
// A tone filter set to "Off" leaves the signal path: its output is its input, to the bit,
// once the fade has ended. Switching a filter in or out fades between its input and its
// output over `fadeSeconds` along an S-curve, whose spectrum falls away faster than a
// straight line's (in + (out - in) * weight; weights 1 and 0 give the output and the input
// exactly), so neither clicks; a filter fading out keeps the cutoff it had, and the
// filters keep running underneath, so a filter fading in has the state its input gave it.
struct Tone
{
    // Just above the bottom of the audible range: removes the shaper's offset without
    // thinning the reverb.
    static constexpr float blockerCutoff = 20.6f;
    // The blocker's steady state for the shaper's output at silence, so that silence after
    // a prepare does not start with a step.
    static constexpr double blockerSeedS1 = 2.0472300548135536e-06;
    static constexpr double blockerSeedS2 = -0.1822109967470169;
    static constexpr float fadeSeconds = 0.05f;

    struct Targets
    {
        float lowpassHz;
        bool lowpassOn;
        float highpassHz;
        bool highpassOn;
    };

    SVF<StereoSample, 2, FilterType::highpass> blocker;
    SVF<StereoSample, 2, FilterType::lowpass> lowpass;
    SVF<StereoSample, 2, FilterType::highpass> highpass;
    LinearRamp lowpassIn, highpassIn; // 1: the filter's output, 0: its input

    void prepare (const ProcessSetup& setup) noexcept
    {
        for (auto* filter : { &blocker, &highpass })
            filter->prepare (setup);
        lowpass.prepare (setup);
        blocker.setCutoff (blockerCutoff);
        lowpassIn.prepare ((float) setup.sampleRate, fadeSeconds);
        highpassIn.prepare ((float) setup.sampleRate, fadeSeconds);
        settled = false;
        reset();
    }

    // The blocker at its steady state for silence, the tone filters silent.
    void reset() noexcept
    {
        const auto s1 = static_cast<float> (blockerSeedS1);
        const auto s2 = static_cast<float> (blockerSeedS2);
        blocker.state[0] = { { s1, s1 }, { s2, s2 } };
        lowpass.reset();
        highpass.reset();
    }

    // The cutoffs of the coming block, and whether each filter is in the path. The first
    // setting after a prepare takes effect at once: a restored session starts as it was.
    void setTargets (const Targets& t) noexcept
    {
        if (t.lowpassOn)
            lowpass.setCutoff (t.lowpassHz);
        if (t.highpassOn)
            highpass.setCutoff (t.highpassHz);
        lowpassIn.target = t.lowpassOn ? 1.0f : 0.0f;
        highpassIn.target = t.highpassOn ? 1.0f : 0.0f;
        if (! settled)
        {
            lowpassIn.jumpTo (lowpassIn.target);
            highpassIn.jumpTo (highpassIn.target);
            settled = true;
        }
    }

    // The weight of a filter's output at a point of its fade (smoothstep: exactly 0 and 1 at the ends).
    static float weight (float fade) noexcept { return fade * fade * (3.0f - 2.0f * fade); }

    // A run of pairs in place: blocker, times makeups[t], lowpass, highpass.
    void process (StereoSample* samples, const float* makeups, int numSamples) noexcept
    {
        constexpr int run = 64;
        float lowpassWeights[run], highpassWeights[run];
        for (int start = 0; start < numSamples; start += run)
        {
            const int n = std::min (run, numSamples - start);
            // Fades at rest give one weight for the whole run (next() would return it unchanged).
            if (lowpassIn.resting() && highpassIn.resting())
            {
                std::fill (lowpassWeights, lowpassWeights + n, weight (lowpassIn.current));
                std::fill (highpassWeights, highpassWeights + n, weight (highpassIn.current));
            }
            else
                for (int i = 0; i < n; ++i)
                {
                    lowpassWeights[i] = weight (lowpassIn.next());
                    highpassWeights[i] = weight (highpassIn.next());
                }
            runPipelined (samples + start, makeups + start, lowpassWeights, highpassWeights, n);
        }
    }

private:
    bool settled = false;

    void runPipelined (StereoSample* samples, const float* gains, const float* secondWeights, const float* thirdWeights,
                     int numSamples) noexcept
    {
#if defined(__GNUC__)
        using Quad = float __attribute__ ((vector_size (16)));
        // Each filter in a vector of its own (left, right, two idle lanes): sharing one would
        // make both filters' lanes wait for the slower, chaining one filter's recursion onto
        // the other's through the sample handed from the first to the second.
        struct Lanes
        {
            Quad s1, s2;
            float g, a, inverseD;

            SvfStep<Quad> step (Quad in) noexcept
            {
                const auto next = svfStep (in, s1, s2, g, a, inverseD);
                s1 = next.nextS1;
                s2 = next.nextS2;
                return next;
            }
        };
        auto lanes = [] (const auto& filter)
        {
            const auto& [s1, s2] = filter.state[0];
            const float g = filter.g, a = g + filter.k;
            return Lanes { Quad { s1.left, s1.right, 0.0f, 0.0f }, Quad { s2.left, s2.right, 0.0f, 0.0f }, g, a, 1.0f / (g * a + 1.0f) };
        };
        auto store = [] (const Lanes& l, auto& filter) { filter.state[0] = { { l.s1[0], l.s1[1] }, { l.s2[0], l.s2[1] } }; };
        auto weighed = [] (Quad in, Quad out, float weight)
        {
            return weight == 1.0f ? out : (weight == 0.0f ? in : in + (out - in) * weight);
        };

        Lanes first = lanes (blocker), second = lanes (lowpass), third = lanes (highpass);
        // The blocker takes sample t, the lowpass sample t - 1 and the highpass sample t - 2,
        // each on what its predecessor gave one step before.
        Quad firstOut {}, secondOut {};
        for (int t = 0; t < numSamples + 2; ++t)
        {
            Quad thirdIn = secondOut, secondIn = firstOut;
            if (t < numSamples)
                firstOut = first.step (Quad { samples[t].left, samples[t].right, 0.0f, 0.0f }).highpass;
            if (t >= 1 && t <= numSamples)
            {
                secondIn = secondIn * gains[t - 1];
                secondOut = weighed (secondIn, second.step (secondIn).lowpass, secondWeights[t - 1]);
            }
            if (t >= 2)
            {
                const Quad out = weighed (thirdIn, third.step (thirdIn).highpass, thirdWeights[t - 2]);
                samples[t - 2] = { out[0], out[1] };
            }
        }
        store (first, blocker);
        store (second, lowpass);
        store (third, highpass);
#else
        auto weighed = [] (StereoSample in, StereoSample out, float weight)
        {
            return weight == 1.0f ? out : (weight == 0.0f ? in : in + (out - in) * weight);
        };
        for (int i = 0; i < numSamples; ++i)
        {
            const StereoSample x = blocker.processed (samples[i]) * gains[i];
            const StereoSample y = weighed (x, lowpass.processed (x), secondWeights[i]);
            samples[i] = weighed (y, highpass.processed (y), thirdWeights[i]);
        }
#endif
    }
};
} // namespace orvex
