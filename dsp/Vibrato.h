#pragma once

#include "dsp/Delay.h"
#include "dsp/Lfo.h"
#include "dsp/StereoSample.h"

// A short delay whose length a slow sine swings around `centre`, giving the
// reverb tail a gentle pitch drift. Both channels share the same delay.
struct Vibrato
{
    static constexpr float rateHz = 0.635f;
    static constexpr float centreMs = 20.45f;

    wave::Lfo<wave::Oscillator> lfo;
    Delay line;
    float centre = 0.0f;

    // Sets the LFO rate (stopped, not reset, when modulation is off), the
    // sine shape, the depth target and the centre delay for the coming block.
    void setBlockTargets (double sampleRate, bool modulate) noexcept
    {
        lfo.frequency = modulate ? rateHz : 0.0f;
        lfo.shape.target = 0.0f;
        lfo.amplitude.target = static_cast<float> (sampleRate * 10.225 * 0.001 * 0.04); // 0.409 ms
        centre = static_cast<float> (static_cast<double> (centreMs * lfo.sampleRate) * 0.001);
        line.delay = centre;
    }

    StereoSample processed (StereoSample a) noexcept
    {
        const double m = lfo.processed();
        line.delay = static_cast<float> (m) + centre;
        return line.processed (a);
    }
};
