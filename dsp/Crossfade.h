#pragma once

#include "dsp/ProcessSetup.h"
#include "dsp/Smoothed.h"
#include "dsp/StereoSample.h"

namespace orvex
{
// Glides between the untouched input (active 0) and the processed signal
// (active 1). The processing keeps running underneath either way.
struct Crossfade
{
    struct Targets
    {
        float active;
    };

    Smoothed active;

    void prepare (const ProcessSetup&) noexcept {}
    void reset() noexcept {}
    void setTargets (const Targets& t) noexcept { active.target = t.active; }

    // Lane by lane, so that a loop of it runs two pairs per vector.
    static StereoSample faded (StereoSample p, StereoSample in, float a) noexcept
    {
        return { (p.left - in.left) * a + in.left, (p.right - in.right) * a + in.right };
    }

    StereoSample processed (StereoSample processedSample, StereoSample input) noexcept
    {
        return faded (processedSample, input, active.next());
    }

    // The processed run in place, faded against the input run.
    void process (StereoSample* processedSamples, const StereoSample* input, int numSamples) noexcept
    {
        if (active.resting())
        {
            const float a = active.current;
            for (int i = 0; i < numSamples; ++i)
                processedSamples[i] = faded (processedSamples[i], input[i], a);
            return;
        }
        for (int i = 0; i < numSamples; ++i)
            processedSamples[i] = processed (processedSamples[i], input[i]);
    }
};
} // namespace orvex
