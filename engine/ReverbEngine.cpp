#include "engine/ReverbEngine.h"

#include "dsp/CascadeRun.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace orvex
{
namespace
{
// Input samples beyond this (120 dB above full scale) are not audio; holding
// them here keeps every state of the chain finite.
constexpr float inputLimit = 1.0e6f;

// The dry signal waits this long, so that the host's latency compensation lines it
// up with the other tracks while the reverb's first reflections may come before it.
constexpr double dryDelayMs = 1.5;

// The core's output is brought down to the chain's level in two fixed steps, applied
// in this order: -24 dB, then a further 0.71 (-3 dB).
constexpr float wetLevel = 0.06309573f;
constexpr float wetTrim = 0.71f;

// Non-finite input is taken as silence, so it cannot poison any filter,
// delay or convolver state.
float sanitised (float x) noexcept
{
    return std::isfinite (x) ? std::clamp (x, -inputLimit, inputLimit) : 0.0f;
}

// A parameter value that is not finite leaves its target where it was.
void setIfFinite (float& target, float value) noexcept
{
    if (std::isfinite (value))
        target = value;
}
} // namespace

void ReverbEngine::prepare (double rate, int, std::shared_ptr<const ImpulseResponseBank> bank)
{
    sampleRate = rate;
    const auto hostRate = static_cast<float> (rate);

    reverb.prepare (rate, bank != nullptr ? std::move (bank) : ImpulseResponseBank::shared (rate));

    tone.prepare (hostRate);

    // One second of delay at the host rate.
    const auto oneSecond = static_cast<int> (rate);
    preDelay.line.prepare (oneSecond);
    latency = static_cast<int> (rate * 0.001 * dryDelayMs);
    dryDelay.prepare (latency);

    drive.prepare (hostRate);

    // From 80 kHz the core's input and output are band-limited at its Nyquist frequency.
    antiAliasFilter.prepare (hostRate);
    antiImageFilter.prepare (hostRate);
    antiAliasFilter.setCutoff (static_cast<float> (0.5 * reverb.rate().rate));
    antiImageFilter.setCutoff (static_cast<float> (0.5 * reverb.rate().rate));

    prepared = true;
}

double ReverbEngine::tailSeconds() noexcept
{
    // Nothing the bank holds outlasts the longest recording, whatever the rate.
    int longestRecording = 0;
    for (const auto& plate : catalogue::recordingFrames)
        for (int frames : plate)
            longestRecording = std::max (longestRecording, frames);
    const double response = longestRecording / catalogue::recordingRate;
    const double preDelay = spec (Parameter::preDelay).end * 0.001;
    // The convolvers' block and the head's length (2,559 samples) at any bank rate from 11 kHz up.
    constexpr double wetLatency = 0.25;
    return std::ceil (response + preDelay + wetLatency);
}

// The controls' glides are left where they are: a host that stops and starts again
// continues from the settings it had.
void ReverbEngine::reset() noexcept
{
    reverb.reset();
    tone.reset();
    dryDelay.reset();
    preDelay.line.reset();
    width.amount = { 0.0f, 0.0f };
    antiAliasFilter.reset();
    antiImageFilter.reset();
    drive.reset();
}

void ReverbEngine::setBlockTargets (const ParameterValues& values) noexcept
{
    float bypass = 1.0f - bypassCrossfade.active.target;
    setIfFinite (bypass, values[Parameter::bypass]);
    bypassCrossfade.active.target = 1.0f - bypass;

    setIfFinite (mix.amount.target, values[Parameter::mix]);
    mix.curve = Mix::defaultCurve;

    // "Off" is the end of each filter's range that lets everything through.
    float lowpassHz = tone.lowpass.cutoff, highpassHz = tone.highpass.cutoff;
    setIfFinite (lowpassHz, values[Parameter::lowpass]);
    setIfFinite (highpassHz, values[Parameter::highpass]);
    tone.setBlockTargets (lowpassHz, lowpassHz < spec (Parameter::lowpass).end,
                          highpassHz, highpassHz > spec (Parameter::highpass).start);

    const float preDelayMs = values[Parameter::preDelay];
    if (std::isfinite (preDelayMs))
        preDelay.time.target = static_cast<float> (static_cast<double> (preDelayMs) * sampleRate * 0.001);

    reverb.setBlockTargets (values[Parameter::modulate] != 0.0f, values[Parameter::plate], values[Parameter::time]);

    float driveAmount = drive.drive.target;
    setIfFinite (driveAmount, values[Parameter::drive]);
    drive.setBlockTargets (driveAmount);

    for (auto [gain, parameter] : { std::pair { &inputGain, Parameter::inputGain }, std::pair { &outputGain, Parameter::outputGain } })
    {
        const float db = values[parameter];
        if (std::isfinite (db))
            gain->gain.target = Gain::fromDecibels (db);
    }

    setIfFinite (width.amount.target, values[Parameter::width]);
}

// Each stage keeps its own state and sees its samples in order, so running one
// stage over the whole chunk before the next gives exactly the per-sample result,
// while each stage's recursion runs in a short loop the processor can overlap from
// sample to sample.
void ReverbEngine::processChunk (StereoSample* samples, int numSamples) noexcept
{
    assert (numSamples <= chunkSize);
    const bool multirate = reverb.rate().factor != 1;
    std::array<StereoSample, chunkSize> wet;

    std::copy (samples, samples + numSamples, wet.begin());
    if (multirate)
        processRun (antiAliasFilter, wet.data(), numSamples);
    static_assert (chunkSize <= ReverbCore::maxBlock);
    reverb.process (wet.data(), numSamples);
    if (multirate)
        processRun (antiImageFilter, wet.data(), numSamples);

    // Everything from here runs at the host rate.
    for (int i = 0; i < numSamples; ++i)
        wet[(size_t) i] = width.processed (inputGain.processed (wet[(size_t) i] * wetLevel * wetTrim));
    static_assert (chunkSize <= Drive::maxRun);
    std::array<float, chunkSize> makeups;
    drive.saturate (wet.data(), makeups.data(), numSamples);
    std::array<float, chunkSize> lowpassWeights, highpassWeights;
    tone.nextWeights (lowpassWeights.data(), highpassWeights.data(), numSamples);
    processRun (drive.dcBlocker, makeups.data(), tone.lowpass, lowpassWeights.data(), tone.highpass, highpassWeights.data(),
                wet.data(), numSamples);
    for (int i = 0; i < numSamples; ++i)
        wet[(size_t) i] = preDelay.processed (wet[(size_t) i]);

    for (int i = 0; i < numSamples; ++i)
    {
        const StereoSample dry = dryDelay.processed (samples[i]);
        const StereoSample out = outputGain.processed (mix.processed (wet[(size_t) i], dry));
        samples[i] = bypassCrossfade.processed (out, dry);
    }
}

void ReverbEngine::process (float* left, float* right, int numSamples, const ParameterValues& values) noexcept
{
    if (! prepared)
        return;

    setBlockTargets (values);

    std::array<StereoSample, chunkSize> chunk;
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int n = std::min (chunkSize, numSamples - start);
        for (int i = 0; i < n; ++i)
            chunk[(size_t) i] = { sanitised (left[start + i]), sanitised (right[start + i]) };
        processChunk (chunk.data(), n);
        for (int i = 0; i < n; ++i)
        {
            left[start + i] = chunk[(size_t) i].left;
            right[start + i] = chunk[(size_t) i].right;
        }
    }
}
} // namespace orvex
