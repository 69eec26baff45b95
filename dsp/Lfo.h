#pragma once

#include "dsp/Smoothed.h"

#include <cmath>

// A sine low-frequency oscillator scaled by a smoothed `amplitude`. The phase is
// counted in cycles and kept in (-0.5, 0.5]; the sine is taken in double precision
// and rounded to single before the scaling.
struct Lfo
{
    float sampleRate = 0.0f;
    float frequency = 0.0f;
    float phase = 0.0f;
    Smoothed amplitude;

    void prepare (float rate) noexcept
    {
        sampleRate = rate;
        reset();
    }

    // Back to the start of the cycle, silent.
    void reset() noexcept
    {
        phase = 0.0f;
        amplitude = {};
    }

    static float sine (float p) noexcept
    {
        constexpr double twoPi = 6.28318530718;
        return static_cast<float> (std::sin (twoPi * p));
    }

    // The value at the current phase, then the phase advances.
    double processed() noexcept
    {
        const float a = amplitude.next();
        const double out = static_cast<double> (sine (phase)) * a;
        if (sampleRate > 0.0f)
        {
            phase = phase + frequency / sampleRate;
            if (phase > 0.5f)
                phase -= 1.0f;
        }
        return out;
    }
};
