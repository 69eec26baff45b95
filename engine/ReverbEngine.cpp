#include "engine/ReverbEngine.h"

#include "dsp/Cpu.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orvex
{
namespace
{
// Input samples beyond this (120 dB above full scale) are not audio; holding
// them here keeps every state of the chain finite.
constexpr float inputLimit = 1.0e6f;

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

// Whether every sample is zero, of either sign: all the bits but the signs or'ed together,
// a loop without an early way out, so that it vectorises.
bool allZero (const float* x, int n) noexcept
{
    std::uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t b;
        std::memcpy (&b, x + i, sizeof b);
        bits |= b << 1;
    }
    return bits == 0;
}
} // namespace

void ReverbEngine::prepare (double rate, int maximumBlockSize, std::shared_ptr<ImpulseResponseBank> bank)
{
    const ProcessSetup setup { rate, maximumBlockSize };
    reverb.prepare (setup, bank != nullptr ? std::move (bank) : ImpulseResponseBank::shared (rate));

    // From 80 kHz the core's input and output are band-limited at its Nyquist frequency.
    for (auto* filter : { &antiAlias, &antiImage })
    {
        filter->prepare (setup);
        filter->setCutoff (static_cast<float> (0.5 * reverb.rate().rate));
    }
    inputGain.prepare (setup);
    width.prepare (setup);
    drive.prepare (setup);
    tone.prepare (setup);
    preDelay.prepare (setup);
    dryDelay.prepare (setup);
    mix.prepare (setup);
    outputGain.prepare (setup);
    bypass.prepare (setup);
    sleep.prepare (rate, tailSeconds());
    timeRest.prepare (rate);
    asleep = false;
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
// continues from the settings it had (the width alone starts again from mono).
void ReverbEngine::reset() noexcept
{
    reverb.reset();
    for (auto* filter : { &antiAlias, &antiImage })
        filter->reset();
    inputGain.reset();
    width.reset();
    drive.reset();
    tone.reset();
    preDelay.reset();
    dryDelay.reset();
    mix.reset();
    outputGain.reset();
    bypass.reset();
    sleep.reset();
    asleep = false;
}

void ReverbEngine::setBlockTargets (const ParameterValues& values) noexcept
{
    timeRest.settle (values[Parameter::time]);
    applyTargets (values, true, true);
}

void ReverbEngine::preload (const ParameterValues& values)
{
    reverb.preload ({ values[Parameter::modulate] != 0.0f, values[Parameter::plate], values[Parameter::time] });
}

Tone::Targets ReverbEngine::toneTargets (const ParameterValues& v) noexcept
{
    // "Off" is the end of each filter's range that lets everything through.
    return { v[Parameter::lowpass], v[Parameter::lowpass] < spec (Parameter::lowpass).end,
             v[Parameter::highpass], v[Parameter::highpass] > spec (Parameter::highpass).start };
}

void ReverbEngine::applyTargets (const ParameterValues& values, bool timeRests, bool mayWait) noexcept
{
    // A parameter value that is not finite leaves its target where it was; the core holds
    // any raw selection inside the catalogue itself.
    for (std::size_t i = 0; i < numParameters; ++i)
        if (std::isfinite (values.values[i]))
            lastFinite.values[i] = values.values[i];
    const auto& v = lastFinite;

    reverb.setTargets ({ values[Parameter::modulate] != 0.0f, values[Parameter::plate], values[Parameter::time], timeRests }, mayWait);
    inputGain.setTargets ({ v[Parameter::inputGain] });
    width.setTargets ({ v[Parameter::width] });
    drive.setTargets ({ v[Parameter::drive] });
    tone.setTargets (toneTargets (v));
    preDelay.setTargets ({ v[Parameter::preDelay] });
    mix.setTargets ({ v[Parameter::mix] });
    outputGain.setTargets ({ v[Parameter::outputGain] });
    bypass.setTargets ({ 1.0f - v[Parameter::bypass] });
}

bool ReverbEngine::wideBuildAvailable() noexcept
{
#if defined(ORVEX_HAS_WIDE_BUILD)
    return cpu::hasAvx2();
#else
    return false;
#endif
}

// Each stage keeps its own state and sees its samples in order, so running one
// stage over the whole chunk before the next gives exactly the per-sample result,
// while each stage's recursion runs in a short loop the processor can overlap from
// sample to sample.
void ReverbEngine::processChunk (StereoSample* samples, int numSamples) noexcept
{
    assert (numSamples <= chunkSize);
#if defined(ORVEX_HAS_WIDE_BUILD) && ! defined(ORVEX_WIDE_BUILD)
    if (useWideBuild)
    {
        orvexWideProcessChunk (*this, samples, numSamples);
        return;
    }
#endif
    const bool multirate = reverb.rate().factor != 1;
    std::array<StereoSample, chunkSize> wet, dry;
    std::array<float, chunkSize> makeups;

    std::copy (samples, samples + numSamples, wet.begin());
    if (multirate)
        antiAlias.process (wet.data(), numSamples);
    static_assert (chunkSize <= ReverbCore::maxBlock);
    reverb.process (wet.data(), numSamples);
    if (multirate)
        antiImage.process (wet.data(), numSamples);

    // Everything from here runs at the host rate. Lane by lane, which the compiler runs
    // two pairs per vector.
    for (int i = 0; i < numSamples; ++i)
    {
        auto& w = wet[(size_t) i];
        w = { w.left * wetLevel * wetTrim, w.right * wetLevel * wetTrim };
    }
    inputGain.process (wet.data(), numSamples);
    width.process (wet.data(), numSamples);
    drive.process (wet.data(), makeups.data(), numSamples);
    tone.process (wet.data(), makeups.data(), numSamples);
    preDelay.process (wet.data(), numSamples);

    std::copy (samples, samples + numSamples, dry.begin());
    dryDelay.process (dry.data(), numSamples);
    mix.process (wet.data(), dry.data(), numSamples);
    outputGain.process (wet.data(), numSamples);
    bypass.process (wet.data(), dry.data(), numSamples);
    std::copy (wet.begin(), wet.begin() + numSamples, samples);
}

void ReverbEngine::process (float* left, float* right, int numSamples, const ParameterValues& values) noexcept
{
    if (! prepared)
        return;

    if (std::memcmp (values.values.data(), lastValues.values.data(), sizeof (float) * numParameters) != 0)
    {
        lastValues = values;
        sleep.parametersMoved();
        asleep = false;
    }
    applyTargets (values, timeRest.rests (values[Parameter::time]), waitForEntries);
    timeRest.advance (numSamples);

    // Asleep, a block of exact zeros only moves the core on: one look over the host's
    // buffers, instead of each chunk gathered, looked over and written back.
    if (asleep && allZero (left, numSamples) && allZero (right, numSamples))
    {
        reverb.skip (numSamples);
        std::fill_n (left, numSamples, 0.0f);
        std::fill_n (right, numSamples, 0.0f);
        return;
    }

    const auto isZero = [] (const StereoSample& s) { return s.left == 0.0f && s.right == 0.0f; };
    std::array<StereoSample, chunkSize> chunk;
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int n = std::min (chunkSize, numSamples - start);
        for (int i = 0; i < n; ++i)
            chunk[(size_t) i] = { sanitised (left[start + i]), sanitised (right[start + i]) };
        const bool inputSilent = std::all_of (chunk.begin(), chunk.begin() + n, isZero);
        if (asleep && inputSilent)
        {
            reverb.skip (n);
            std::fill_n (chunk.begin(), n, StereoSample {});
        }
        else
        {
            asleep = false;
            processChunk (chunk.data(), n);
            sleep.processed (n, inputSilent, std::all_of (chunk.begin(), chunk.begin() + n, isZero));
            asleep = sleepAllowed && sleep.restful() && reverb.maySkip();
        }
        for (int i = 0; i < n; ++i)
        {
            left[start + i] = chunk[(size_t) i].left;
            right[start + i] = chunk[(size_t) i].right;
        }
    }
}
} // namespace orvex

#if defined(ORVEX_WIDE_BUILD)
// This file built for AVX2: the one function of that build the plain one calls.
extern "C" void orvexWideProcessChunk (orvex::ReverbEngine& engine, orvex::StereoSample* samples, int numSamples) noexcept
{
    engine.processChunk (samples, numSamples);
}
#endif
