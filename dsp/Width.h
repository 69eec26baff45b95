#pragma once

#include "dsp/ProcessSetup.h"
#include "dsp/Smoothed.h"
#include "dsp/StereoSample.h"

namespace orvex
{
// Scales the side signal of a pair: 0 mono, 1 unchanged, 2 doubled side.
struct Width
{
    struct Targets
    {
        float amount;
    };

    Smoothed amount;

    void prepare (const ProcessSetup&) noexcept {}
    // Starts again from mono: the next block's width comes in over the glide.
    void reset() noexcept { amount = {}; }
    void setTargets (const Targets& t) noexcept { amount.target = t.amount; }

    static StereoSample widened (StereoSample s, float w) noexcept
    {
        const float mid = (s.left + s.right) * 0.5f;
        const float side = (s.left - s.right) * 0.5f * w;
        return { mid + side, mid - side };
    }

    StereoSample processed (StereoSample s) noexcept { return widened (s, amount.next()); }

    void process (StereoSample* samples, int numSamples) noexcept
    {
        if (amount.resting())
        {
            const float w = amount.current;
            for (int i = 0; i < numSamples; ++i)
                samples[i] = widened (samples[i], w);
            return;
        }
        for (int i = 0; i < numSamples; ++i)
            samples[i] = processed (samples[i]);
    }
};
} // namespace orvex
