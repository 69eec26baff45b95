#pragma once

#include "dsp/LinearRamp.h"
#include "dsp/SVF.h"
#include "dsp/StereoSample.h"

#include <array>

// The lowpass and the highpass of the tone controls. A filter set to "Off" leaves the
// signal path: its output is its input, to the bit, once the fade has ended. Switching a
// filter in or out fades between its input and its output over `fadeSeconds`, so neither
// clicks; the filters keep running underneath, so a filter fading in has the state its
// input gave it.
struct ToneFilters
{
    static constexpr float fadeSeconds = 0.02f;

    SVF<StereoSample, 2, FilterType::lowpass> lowpass;
    SVF<StereoSample, 2, FilterType::highpass> highpass;
    LinearRamp lowpassIn, highpassIn; // 1: the filter's output, 0: its input

    void prepare (float sampleRate) noexcept
    {
        lowpass.prepare (sampleRate);
        highpass.prepare (sampleRate);
        lowpassIn.prepare (sampleRate, fadeSeconds);
        highpassIn.prepare (sampleRate, fadeSeconds);
        settled = false;
    }

    void reset() noexcept
    {
        lowpass.reset();
        highpass.reset();
    }

    // The cutoffs of the coming block, and whether each filter is in the path. The first
    // setting after a prepare takes effect at once: a restored session starts as it was.
    void setBlockTargets (float lowpassHz, bool lowpassOn, float highpassHz, bool highpassOn) noexcept
    {
        lowpass.setCutoff (lowpassHz);
        highpass.setCutoff (highpassHz);
        lowpassIn.target = lowpassOn ? 1.0f : 0.0f;
        highpassIn.target = highpassOn ? 1.0f : 0.0f;
        if (! settled)
        {
            lowpassIn.jumpTo (lowpassIn.target);
            highpassIn.jumpTo (highpassIn.target);
            settled = true;
        }
    }

    // How much of each filter's output to take for each of the next n samples.
    void nextWeights (float* lowpassWeights, float* highpassWeights, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            lowpassWeights[i] = lowpassIn.next();
            highpassWeights[i] = highpassIn.next();
        }
    }

private:
    bool settled = false;
};
