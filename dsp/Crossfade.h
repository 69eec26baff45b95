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

    static StereoSample faded (StereoSample processedSample, StereoSample input, float a) noexcept
    {
        return (processedSample - input) * a + input;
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
            // Lane by lane, which the compiler runs two pairs per vector.
            const float a = active.current;
            for (int i = 0; i < numSamples; ++i)
            {
                const StereoSample p = processedSamples[i], in = input[i];
                processedSamples[i] = { (p.left - in.left) * a + in.left, (p.right - in.right) * a + in.right };
            }
            return;
        }
        for (int i = 0; i < numSamples; ++i)
            processedSamples[i] = processed (processedSamples[i], input[i]);
    }
};
} // namespace orvex
