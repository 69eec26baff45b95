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

    StereoSample processed (StereoSample s) noexcept
    {
        const float mid = (s.left + s.right) * 0.5f;
        const float side = (s.left - s.right) * 0.5f * amount.next();
        return { mid + side, mid - side };
    }

    void process (StereoSample* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = processed (samples[i]);
    }
};
} // namespace orvex
