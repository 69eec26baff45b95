#pragma once

#include "dsp/Smoothed.h"

#include <cmath>

namespace orvex
{
// A sine low-frequency oscillator scaled by a smoothed `amplitude`. The phase is
// counted in cycles and kept in (-0.5, 0.5].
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

    // sin (2 pi p) for p in [-0.5, 0.5], within 2.5e-7: folded into [-0.25, 0.25] and
    // taken from its Taylor series to the 11th power (a tenth of the cost of the
    // library's double-precision sine, which the vibrato does not need).
    static float sine (float p) noexcept
    {
        const float q = p > 0.25f ? 0.5f - p : (p < -0.25f ? -0.5f - p : p);
        const float x = q * 6.2831853f;
        const float x2 = x * x;
        return x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f + x2 * (1.0f / 362880.0f + x2 * (-1.0f / 39916800.0f))))));
    }

    // The value at the current phase, then the phase advances.
    double processed() noexcept
    {
        const float a = amplitude.next();
        const double out = static_cast<double> (sine (phase)) * a;
        step();
        return out;
    }

    // As processed() n times, the values unread: only the phase's own recursion is left
    // in the loop (the same float steps), and the amplitude's once it rests.
    void advance (int n) noexcept
    {
        int i = 0;
        for (; i < n && ! (amplitude.current == amplitude.restingAt && amplitude.target == amplitude.restingFor); ++i)
        {
            amplitude.next();
            step();
        }
        if (! (sampleRate > 0.0f))
            return;
        const float increment = frequency / sampleRate;
        float p = phase;
        for (; i < n; ++i)
        {
            p = p + increment;
            if (p > 0.5f)
                p -= 1.0f;
        }
        phase = p;
    }

private:
    void step() noexcept
    {
        if (sampleRate > 0.0f)
        {
            phase = phase + frequency / sampleRate;
            if (phase > 0.5f)
                phase -= 1.0f;
        }
    }
};
} // namespace orvex
