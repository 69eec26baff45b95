#pragma once

#include "dsp/ProcessSetup.h"
#include "dsp/Smoothed.h"
#include "dsp/StereoSample.h"

#include <cmath>

namespace orvex
{
// A smoothed linear gain, set in decibels.
struct Gain
{
    struct Targets
    {
        float decibels;
    };

    Smoothed gain { 1.0f, 1.0f };
    float decibels = 0.0f; // what gain.target was last worked out from

    static float fromDecibels (float db) noexcept
    {
        return static_cast<float> (std::pow (10.0, 0.05 * static_cast<double> (db)));
    }

    // The glide runs per sample at any rate and is left where it is by a reset.
    void prepare (const ProcessSetup&) noexcept {}
    void reset() noexcept {}
    // The engine sets the same level block after block: the power is taken only when it changes.
    void setTargets (const Targets& t) noexcept
    {
        if (t.decibels != decibels)
        {
            decibels = t.decibels;
            gain.target = fromDecibels (decibels);
        }
    }

    // Lane by lane, so that a loop of it runs two pairs per vector.
    static StereoSample scaled (StereoSample s, float g) noexcept { return { s.left * g, s.right * g }; }

    StereoSample processed (StereoSample s) noexcept { return scaled (s, gain.next()); }

    void process (StereoSample* samples, int numSamples) noexcept
    {
        if (gain.resting())
        {
            const float g = gain.current;
            for (int i = 0; i < numSamples; ++i)
                samples[i] = scaled (samples[i], g);
            return;
        }
        for (int i = 0; i < numSamples; ++i)
            samples[i] = processed (samples[i]);
    }
};
} // namespace orvex
