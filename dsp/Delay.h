#pragma once

#include "dsp/StereoSample.h"

#include <juce_dsp/juce_dsp.h>

// A two-channel fractional delay with third-order Lagrange interpolation.
// Per sample the pair is pushed, then both channels are popped at `delay`
// samples (0 returns the pair just pushed).
//
// The line is made two samples longer than the largest delay it serves: the
// cubic interpolator reads up to two samples beyond the integer part of the
// delay, and near the end of a line of exactly that length its last tap would
// wrap around to the newest sample. Requests are limited to [0, capacity].
struct Delay
{
    using Line = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>;

    static constexpr int spareSamples = 2;

    Line line;
    float delay = 0.0f;
    float capacity = 0.0f;

    // Allocates the line: two channels, `maximumDelay` samples of usable delay.
    void prepare (double sampleRate, int maximumDelay)
    {
        line.prepare ({ sampleRate, 441, 2 });
        line.setMaximumDelayInSamples (maximumDelay + spareSamples);
        capacity = static_cast<float> (maximumDelay);
    }

    // Clears the contents and the read and write positions.
    void reset() noexcept { line.reset(); }

    StereoSample processed (StereoSample x) noexcept
    {
        line.pushSample (0, x.left);
        line.pushSample (1, x.right);
        // Written so that a NaN request reads at 0 instead of indexing anywhere.
        line.setDelay (delay > 0.0f ? std::min (delay, capacity) : 0.0f);
        const float left = line.popSample (0, -1.0f, true); // -1: at the delay just set
        const float right = line.popSample (1, -1.0f, true);
        return { left, right };
    }
};
