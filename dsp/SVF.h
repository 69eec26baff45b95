#pragma once

#include <algorithm>
#include <array>
#include <cmath>

enum class FilterType
{
    lowpass = 0,
    highpass = 1
};

// A cascade of Order / 2 identical second-order state-variable sections in
// trapezoidal-integrator form. All sections share g and k (Q = 1/sqrt 2), so
// each one is 3 dB down at the cutoff. T is the sample type (StereoSample in
// the engine); both channels use the same coefficients.
//
// setCutoff keeps the cutoff at or below 0.49 of the sample rate: the tangent
// has no usable value beyond Nyquist.
template <typename T, int Order, FilterType Type>
struct SVF
{
    static_assert (Order >= 2 && Order % 2 == 0, "the order is a positive multiple of two");
    static constexpr int numSections = Order / 2;

    struct Section
    {
        T s1 {};
        T s2 {};
    };

    float sampleRate = 0.0f;
    float g = 0.0f;
    float cutoff = 0.0f;
    float k = 1.4142135f;
    std::array<Section, static_cast<size_t> (numSections)> state {};

    // Writes cutoff and the prewarped gain g = tan(pi * cutoff / sampleRate),
    // evaluated in double precision from the single-precision fields.
    void setCutoff (float hz) noexcept
    {
        if (! (sampleRate > 0.0f))
        {
            cutoff = hz;
            g = 0.0f;
            return;
        }

        hz = std::clamp (hz, 0.0f, 0.49f * sampleRate);

        cutoff = hz;
        g = static_cast<float> (std::tan (3.141592653589793 * static_cast<double> (cutoff)
                                          / static_cast<double> (sampleRate)));
    }

    // The rate the cutoff is taken against; the cutoff is set again by the next setCutoff.
    void prepare (float rate) noexcept
    {
        sampleRate = rate;
        reset();
    }

    void reset() noexcept { state = {}; }

    // Runs the section covering orders N and N + 1, then the following ones.
    // The shared terms are worked out once per call for all sections.
    template <int N = 0>
    T processed (T x) noexcept
    {
        const float a = g + k;
        const float d = g * a + 1.0f;
        return processed<N> (x, a, 1.0f / d);
    }

private:
    template <int N>
    T processed (T v, float a, float inverseD) noexcept
    {
        auto& [s1, s2] = state[static_cast<size_t> (N / 2)];
        const T hp = (v - a * s1 - s2) * inverseD;
        const T t1 = g * hp;
        const T bp = s1 + t1;
        const T t2 = g * bp;
        const T lp = s2 + t2;
        s1 = bp + t1;
        s2 = lp + t2;

        const T out = Type == FilterType::lowpass ? lp : hp;
        if constexpr (N + 2 < Order)
            return processed<N + 2> (out, a, inverseD);
        else
            return out;
    }
};


