#pragma once

#include "dsp/Oscillator.h"
#include "dsp/Smoothed.h"

#include <algorithm>
#include <cmath>

namespace wave
{
// A low-frequency oscillator that morphs between the shapes of Osc: shape 0
// sine, 1/3 triangle, 2/3 square, 1 saw. The output is scaled by `amplitude`.
template <typename Osc>
struct Lfo
{
    float sampleRate = 0.0f;
    float frequency = 0.0f;
    float phase = 0.0f; // cycles, kept in (-0.5, 0.5]
    Smoothed shape;
    Smoothed amplitude;

    // The value at the current phase, then the phase advances.
    double processed() noexcept
    {
        const float a = amplitude.next();
        const float s = shape.next();
        const float p = phase;

        // Morph along the table (shape 0, 1, 2, 3, then 0). Only the two
        // neighbouring entries can contribute; the others are left out.
        const double position = 3.0 * static_cast<double> (s);
        const double whole = std::floor (position);
        const int i = std::clamp (static_cast<int> (whole), 0, Osc::numShapes);
        const double f = position - whole; // fmod (position, 1) for the positions in use (>= 0)
        const float lower = Osc::shape (i, p);
        const float upper = f != 0.0 ? Osc::shape (i + 1, p) : lower;
        const double out = (lower + static_cast<double> (upper - lower) * f) * a;

        if (sampleRate > 0.0f)
        {
            phase = phase + frequency / sampleRate;
            if (phase > 0.5f)
                phase -= 1.0f;
        }
        return out;
    }
};
} // namespace wave
