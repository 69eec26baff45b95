#pragma once

#include "dsp/StereoSample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace orvex
{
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
        requested = 0.0f;
        taps = {};
    }

    StereoSample processed (StereoSample x) noexcept
    {
        newest = (newest + 1) & mask;
        ring[newest] = x;

        const float d = limited (delay);
        if (d != requested)
        {
            requested = d;
            taps = tapsFor (d);
        }
        return read (taps);
    }

    // The same as calling processed() for each sample in turn with `delay` left as it is:
    // the taps worked out once, then a run at a time all its pairs pushed and all read. A
    // run is short enough that no push of it lands on a pair an earlier read of it still
    // needs (the ring holds the longest delay's four taps and the run); where the taps of a
    // run lie in one stretch of the ring, they are read lane by lane, which the compiler
    // runs two pairs per vector.
    void process (StereoSample* samples, int numSamples) noexcept
    {
        const float d = limited (delay);
        if (d != requested)
        {
            requested = d;
            taps = tapsFor (d);
        }
        const Taps t = taps;
        constexpr std::size_t run = 64;
        const std::size_t room = ring.size() - static_cast<std::size_t> (capacity) - 2;
        const int longestRun = static_cast<int> (std::min (run, room));
        for (int start = 0; start < numSamples; start += longestRun)
        {
            StereoSample* s = samples + start;
            const int n = std::min (longestRun, numSamples - start);
            const std::size_t first = newest + 1;
            for (int i = 0; i < n; ++i)
                ring[(first + (std::size_t) i) & mask] = s[i];

            // The oldest tap of the run's first pair, and the stretch the run's taps cover.
            const std::size_t oldest = (first - static_cast<std::size_t> (t.offset) - 3) & mask;
            if (oldest + (std::size_t) n + 3 <= ring.size())
            {
                const StereoSample* p = ring.data() + oldest;
                for (int i = 0; i < n; ++i)
                {
                    const StereoSample a = p[i + 3], b = p[i + 2], c = p[i + 1], e = p[i];
                    s[i] = { a.left * t.c1 + t.fraction * (b.left * t.c2 + c.left * t.c3 + e.left * t.c4),
                             a.right * t.c1 + t.fraction * (b.right * t.c2 + c.right * t.c3 + e.right * t.c4) };
                }
                newest = (newest + (std::size_t) n) & mask;
            }
            else
                for (int i = 0; i < n; ++i)
                {
                    newest = (newest + 1) & mask;
                    s[i] = read (t);
                }
        }
    }

    // The same as setting `delay` to delays[i] and calling processed() for each sample
    // in turn, with the taps for the whole run worked out first, side by side: for a
    // delay that moves every sample.
    void process (StereoSample* samples, const float* delays, int numSamples) noexcept
    {
        constexpr int run = 64;
        // Each of a tap set's values in an array of its own, so that the loop working them
        // out runs in vectors.
        // (Limited in a loop of their own: in one loop with the rest, the compiler kept it scalar.)
        alignas (16) std::array<int, run> offsets;
        alignas (16) std::array<float, run> held, fractions, c1, c2, c3, c4;
        for (int start = 0; start < numSamples; start += run)
        {
            const int n = std::min (run, numSamples - start);
            for (int i = 0; i < n; ++i)
                held[(size_t) i] = limited (delays[start + i]);
            for (int i = 0; i < n; ++i)
            {
                const Taps t = tapsFor (held[(size_t) i]);
                offsets[(size_t) i] = t.offset;
                fractions[(size_t) i] = t.fraction;
                c1[(size_t) i] = t.c1;
                c2[(size_t) i] = t.c2;
                c3[(size_t) i] = t.c3;
                c4[(size_t) i] = t.c4;
            }
            for (int i = 0; i < n; ++i)
            {
                newest = (newest + 1) & mask;
                ring[newest] = samples[start + i];
                const auto k = (size_t) i;
                samples[start + i] = read ({ offsets[k], fractions[k], c1[k], c2[k], c3[k], c4[k] });
            }
        }
        if (numSamples > 0)
        {
            delay = delays[numSamples - 1];
            requested = limited (delay);
            taps = tapsFor (requested);
        }
    }

private:
    // Where the four taps lie and how they are weighed.
    struct Taps
    {
        int offset = 0;         // age of the first tap
        float fraction = 0.0f;  // position from the first tap, in [0, 2)
        float c1 = 1.0f, c2 = 0.0f, c3 = 0.0f, c4 = 0.0f;
    };

    float requested = 0.0f; // the delay `taps` are for
    Taps taps;              // worked out once per delay: a delay that holds still costs only its reads

    // The request held inside [0, capacity]; written so that NaN gives 0 instead of indexing anywhere.
    float limited (float request) const noexcept
    {
        const float r = request > 0.0f ? request : 0.0f;
        return r < capacity ? r : capacity;
    }

    // For a delay d >= 0 (so truncation is the floor).
    static Taps tapsFor (float d) noexcept
    {
        const int whole = static_cast<int> (d);
        const float f = d - static_cast<float> (whole);
        const bool shift = whole >= 1;
        Taps t;
        t.offset = shift ? whole - 1 : whole;
        // Adding 0 changes no f here (f is never -0), and with no add under a condition the
        // loop that works out a run's taps runs in vectors.
        t.fraction = f + (shift ? 1.0f : 0.0f);
        const float d1 = t.fraction - 1.f;
        const float d2 = t.fraction - 2.f;
        const float d3 = t.fraction - 3.f;
        t.c1 = -d1 * d2 * d3 / 6.f;
        t.c2 = d2 * d3 * 0.5f;
        t.c3 = -d1 * d3 * 0.5f;
        t.c4 = d1 * d2 / 6.f;
        return t;
    }

    StereoSample read (const Taps& t) const noexcept
    {
        const auto tap = [&] (std::size_t age) { return ring[(newest - static_cast<std::size_t> (t.offset) - age) & mask]; };
        return tap (0) * t.c1 + t.fraction * (tap (1) * t.c2 + tap (2) * t.c3 + tap (3) * t.c4);
    }
};
} // namespace orvex
