#pragma once

#include "dsp/StereoSample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

// A two-channel fractional delay with third-order Lagrange interpolation.
// Per sample the pair is pushed, then both channels are read at `delay`
// samples (0 returns the pair just pushed). Requests are limited to
// [0, capacity]; a NaN request reads at 0.
//
// The interpolation is that of juce::dsp::DelayLine with Lagrange3rd, term for
// term, so the outputs are the same to the bit: from a delay of one sample up,
// the four taps start one sample nearer than the integer part and the
// fraction is taken plus one, which centres it between the middle taps. The
// ring keeps both channels of a sample side by side and has a power-of-two
// length with room for all four taps at the longest delay, so a read is four
// masked loads and never wraps onto the newest sample.
struct Delay
{
    // Until prepare, a ring of four silent samples: a delay of 0 works, longer ones are limited to 0.
    std::vector<StereoSample> ring = std::vector<StereoSample> (4);
    std::size_t mask = 3;
    std::size_t newest = 0; // ring index of the pair pushed last
    float delay = 0.0f;
    float capacity = 0.0f;

    // Allocates the ring for `maximumDelay` samples of usable delay and clears it.
    void prepare (int maximumDelay)
    {
        const auto needed = static_cast<std::size_t> (maximumDelay > 0 ? maximumDelay : 0) + 4;
        std::size_t size = 4;
        while (size < needed)
            size *= 2;
        ring.assign (size, StereoSample {});
        mask = size - 1;
        capacity = static_cast<float> (maximumDelay > 0 ? maximumDelay : 0);
        reset();
    }

    // Clears the contents and the position.
    void reset() noexcept
    {
        std::fill (ring.begin(), ring.end(), StereoSample {});
        newest = 0;
        setTaps (0.0f);
    }

    StereoSample processed (StereoSample x) noexcept
    {
        newest = (newest + 1) & mask;
        ring[newest] = x;

        // Written so that a NaN request reads at 0 instead of indexing anywhere.
        const float d = delay > 0.0f ? std::min (delay, capacity) : 0.0f;
        if (d != requested)
            setTaps (d);

        const auto tap = [this] (std::size_t age) { return ring[(newest - tapOffset - age) & mask]; };
        const StereoSample value1 = tap (0), value2 = tap (1), value3 = tap (2), value4 = tap (3);

        return value1 * c1 + fraction * (value2 * c2 + value3 * c3 + value4 * c4);
    }

    // The same as setting `delay` to delays[i] and calling processed() for each sample
    // in turn, with the taps' weights for the whole run worked out first, side by side:
    // for a delay that moves every sample.
    void process (StereoSample* samples, const float* delays, int numSamples) noexcept
    {
        constexpr int run = 64;
        std::array<int, run> offsets;
        std::array<float, run> fractions, w1, w2, w3, w4;
        for (int start = 0; start < numSamples; start += run)
        {
            const int n = std::min (run, numSamples - start);
            for (int i = 0; i < n; ++i)
            {
                const float request = delays[start + i];
                const float d = request > 0.0f ? std::min (request, capacity) : 0.0f;
                // d >= 0: truncation is the floor.
                const int whole = static_cast<int> (d);
                const float f = d - static_cast<float> (whole);
                const bool shift = whole >= 1;
                const float x = shift ? f + 1.0f : f;
                offsets[(size_t) i] = shift ? whole - 1 : whole;
                fractions[(size_t) i] = x;
                const float d1 = x - 1.f;
                const float d2 = x - 2.f;
                const float d3 = x - 3.f;
                w1[(size_t) i] = -d1 * d2 * d3 / 6.f;
                w2[(size_t) i] = d2 * d3 * 0.5f;
                w3[(size_t) i] = -d1 * d3 * 0.5f;
                w4[(size_t) i] = d1 * d2 / 6.f;
            }
            for (int i = 0; i < n; ++i)
            {
                newest = (newest + 1) & mask;
                ring[newest] = samples[start + i];
                const std::size_t first = newest - static_cast<std::size_t> (offsets[(size_t) i]);
                const auto tap = [&] (std::size_t age) { return ring[(first - age) & mask]; };
                samples[start + i] = tap (0) * w1[(size_t) i]
                                     + fractions[(size_t) i] * (tap (1) * w2[(size_t) i] + tap (2) * w3[(size_t) i] + tap (3) * w4[(size_t) i]);
            }
        }
        if (numSamples > 0)
        {
            delay = delays[numSamples - 1];
            setTaps (delay > 0.0f ? std::min (delay, capacity) : 0.0f);
        }
    }

private:
    float requested = 0.0f;     // the delay the taps below are for
    std::size_t tapOffset = 0;  // age of the first tap
    float fraction = 0.0f;      // position from the first tap, in [0, 2)
    float c1 = 1.0f, c2 = 0.0f, c3 = 0.0f, c4 = 0.0f; // the interpolation's weights at `fraction`

    void setTaps (float d) noexcept
    {
        requested = d;
        auto whole = static_cast<int> (std::floor (d));
        fraction = d - static_cast<float> (whole);
        if (whole >= 1)
        {
            fraction++;
            whole--;
        }
        tapOffset = static_cast<std::size_t> (whole);
        // Worked out once per delay: a delay that holds still costs only its four taps.
        const float d1 = fraction - 1.f;
        const float d2 = fraction - 2.f;
        const float d3 = fraction - 3.f;
        c1 = -d1 * d2 * d3 / 6.f;
        c2 = d2 * d3 * 0.5f;
        c3 = -d1 * d3 * 0.5f;
        c4 = d1 * d2 / 6.f;
    }
};
