#pragma once

#include "dsp/Delay.h"
#include "dsp/ProcessSetup.h"
#include "dsp/Smoothed.h"
#include "dsp/StereoSample.h"

namespace orvex
{
// A delay of up to one second whose time slides toward its target one smoothing step per
// sample, so a change bends the pitch briefly instead of jumping.
struct PreDelay
{
    struct Targets
    {
        float milliseconds;
    };

    Delay line;
    Smoothed time; // in samples
    double sampleRate = 0.0;

    void prepare (const ProcessSetup& setup)
    {
        sampleRate = setup.sampleRate;
        line.prepare (static_cast<int> (setup.sampleRate));
    }

    void reset() noexcept { line.reset(); }

    void setTargets (const Targets& t) noexcept
    {
        time.target = static_cast<float> (static_cast<double> (t.milliseconds) * sampleRate * 0.001);
    }

    StereoSample processed (StereoSample x) noexcept
    {
        line.delay = time.next();
        return line.processed (x);
    }

    void process (StereoSample* samples, int numSamples) noexcept
    {
        // A time at rest: the taps' weights once for the run, no glide step per sample.
        if (time.resting())
        {
            line.delay = time.current;
            line.process (samples, numSamples);
            return;
        }
        for (int i = 0; i < numSamples; ++i)
            samples[i] = processed (samples[i]);
    }
};
} // namespace orvex
