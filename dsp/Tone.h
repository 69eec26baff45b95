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
// highpass. The three filters run as one pipelined kernel: the blocker on sample t beside
// the lowpass on sample t - 1 in one four-lane vector, the highpass on sample t - 2 in
// another, so the three recursions run side by side instead of one after the other, each
// section taking the same step on the same values as its filter's processed().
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
        auto& first = blocker;
        auto& second = lowpass;
        auto& third = highpass;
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
        Lanes p = lanes (first, second, false, true);
        Lanes q = lanes (third, third, false, false);

        // One step of the sections in a vector; `keep` holds the state of lanes without a sample.
        auto step = [] (Lanes& f, Quad in, Mask keep, Quad weight)
        {
            const auto next = svfStep (in, f.s1, f.s2, f.g, f.a, f.inverseD);
            f.s1 = keep ? f.s1 : next.nextS1;
            f.s2 = keep ? f.s2 : next.nextS2;
            const Quad out = f.takeLowpass ? next.lowpass : next.highpass;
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
};
} // namespace orvex
