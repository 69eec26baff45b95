#pragma once

#include <cmath>

namespace wave
{
// The four waveforms of the morphing LFO, each scaled to extremes of +-1, as
// functions of the phase p in cycles, p in (-0.5, 0.5]. Values marked
// single are rounded to single precision; everything else is double.
struct Oscillator
{
    static constexpr int numShapes = 4;
    static constexpr double twoPi = 6.28318530718;
    static constexpr double twoOverPi = 0.636619772368;
    static constexpr double arcCosineScale = 1.09903011693; // undoes the 0.99 inside the arc cosine
    static constexpr double arcTangentScale = 0.679750654866; // 1 / atan (10)
    static constexpr double sawScale = 1.36209732344; // inverse of the saw product's peak

    static float sine (float p) noexcept { return static_cast<float> (std::sin (twoPi * p)); }

    // Triangle from a sine value, through the arc cosine.
    static float triangleOf (float s) noexcept
    {
        return static_cast<float> ((1.0 - twoOverPi * std::acos (0.99 * s)) * arcCosineScale);
    }

    // Square from a sine value, through the arc tangent.
    static float squareOf (float s) noexcept
    {
        return static_cast<float> (std::atan (10.0 * s) * arcTangentScale);
    }

    static float triangle (float p) noexcept { return triangleOf (sine (p)); }
    static float square (float p) noexcept { return squareOf (sine (p)); }

    // A triangle at twice the rate shifted by a quarter, times a square at half the rate.
    static float saw (float p) noexcept
    {
        const auto u = static_cast<float> (std::sin (twoPi * (2.0 * p - 1.0) * 0.25));
        const float b = triangleOf (u);
        const auto w = static_cast<float> (std::sin (twoPi * 0.5 * p));
        const float e = squareOf (w);
        return static_cast<float> (-sawScale * (e * b));
    }

    // Shape 0 sine, 1 triangle, 2 square, 3 saw, and 0 beyond.
    static float shape (int index, float p) noexcept
    {
        switch (index)
        {
            case 0: return sine (p);
            case 1: return triangle (p);
            case 2: return square (p);
            case 3: return saw (p);
            default: return 0.0f;
        }
    }
};
} // namespace wave
