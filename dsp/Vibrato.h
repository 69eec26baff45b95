#pragma once

#include "dsp/Delay.h"
#include "dsp/Lfo.h"
#include "dsp/StereoSample.h"

#include <algorithm>
#include <array>

namespace orvex
{
// A short delay whose length a slow sine swings around `centre`, giving the
// reverb tail a gentle pitch drift. Both channels share the same delay.
struct Vibrato
{
    static constexpr float rateHz = 0.635f;
    // The centre delay: long enough for the swing, short enough that the engine can
    // take it back out of the tail's alignment delay.
    static constexpr double centreMs = 20.45;

    Lfo lfo;
    Delay line;
    float centre = 0.0f;
    // A fixed delay in the same line, before the swing: the engine lines the reverb's
    // tail up behind its head here, with one interpolation instead of two in a row.
    float lead = 0.0f;

    // The LFO runs at `sampleRate`; the line holds up to maximumDelay samples.
    void prepare (float sampleRate, int maximumDelay)
    {
        lfo.prepare (sampleRate);
        line.prepare (maximumDelay);
    }

    void reset() noexcept
    {
        lfo.reset();
        line.reset();
    }

    // Sets the LFO rate (stopped, not reset, when modulation is off), the depth
    // target and the centre delay for the coming block.
    void setBlockTargets (double sampleRate, bool modulate) noexcept
    {
        lfo.frequency = modulate ? rateHz : 0.0f;
        // Swings 4 % of half the centre delay either way: 0.409 ms.
        lfo.amplitude.target = static_cast<float> (sampleRate * 10.225 * 0.001 * 0.04);
        centre = static_cast<float> (static_cast<double> (static_cast<float> (centreMs) * lfo.sampleRate) * 0.001);
        line.delay = centre + lead;
    }

    // For n samples of a silent line: only the LFO moves on, as process would move it.
    void skip (int numSamples) noexcept
    {
        lfo.advance (numSamples);
    }

    // The LFO read once per sample, the delays for a run worked out side by side.
    void process (StereoSample* samples, int numSamples) noexcept
    {
        constexpr int run = 64;
        std::array<float, run> delays;
        for (int start = 0; start < numSamples; start += run)
        {
            const int n = std::min (run, numSamples - start);
            for (int i = 0; i < n; ++i)
                delays[(std::size_t) i] = static_cast<float> (lfo.processed()) + (centre + lead);
            line.process (samples + start, delays.data(), n);
        }
    }
};
} // namespace orvex
