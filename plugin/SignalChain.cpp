#include "plugin/PluginProcessor.h"

#include "dsp/CascadeRun.h"

#include <algorithm>
#include <cmath>

namespace
{
// Input samples beyond this (120 dB above full scale) are not audio; holding
// them here keeps every state of the chain finite.
constexpr float inputLimit = 1.0e6f;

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

float load (const std::atomic<float>* value) noexcept { return value->load (std::memory_order_relaxed); }

// Peak of one channel in dBFS, floor -100; a buffer flagged clear or empty is at the floor.
float peakLevel (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    const int numSamples = buffer.getNumSamples();
    if (buffer.getNumChannels() == 0 || numSamples == 0 || buffer.hasBeenCleared())
        return -100.0f;

    const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (channel), numSamples);
    const float peak = std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
    if (! (peak > 0.0f))
        return -100.0f;
    return std::clamp (20.0f * std::log10 (peak), -100.0f, 200.0f);
}

void publishLevels (const juce::AudioBuffer<float>& buffer, std::array<std::atomic<float>, 2>& levels) noexcept
{
    const int right = buffer.getNumChannels() >= 2 ? 1 : 0;
    levels[0].exchange (peakLevel (buffer, 0));
    levels[1].exchange (peakLevel (buffer, right));
}
} // namespace

// The bank holds the responses at the host rate divided by rateFactor; the
// reverb core runs at that rate, once every `factor` host samples.
AudioPluginAudioProcessor::CoreRate AudioPluginAudioProcessor::coreRate() const noexcept
{
    CoreRate core;
    if (rateFactor >= 2.0 && rateFactor <= 64.0)
        core.factor = static_cast<std::uint64_t> (rateFactor);
    core.rate = getSampleRate() / static_cast<double> (core.factor);

    // Convolving with the recordings' samples makes the wet level proportional
    // to the bank rate. At 44.1 kHz the reverb is 0.74 dB quieter than at
    // 48 kHz; at every rate below 40 kHz and from 80 kHz up the level is
    // brought to that of the recordings' own 48 kHz. Zero-stuffing back to the
    // host rate needs a further gain of `factor`.
    double gain = static_cast<double> (core.factor);
    if (core.rate > 0.0 && (core.rate < 40000.0 || core.factor > 1))
        gain *= 48000.0 / core.rate;
    core.gain = static_cast<float> (gain);
    return core;
}

void AudioPluginAudioProcessor::setBlockTargets (double sampleRate, double coreSampleRate) noexcept
{
    float bypass = 1.0f - bypassCrossfade.active.target;
    setIfFinite (bypass, load (bypassValue));
    bypassCrossfade.active.target = 1.0f - bypass;

    setIfFinite (mix.amount.target, load (mixValue));
    mix.curve = Mix::defaultCurve;

    float cutoff = lowpassFilter.cutoff;
    setIfFinite (cutoff, load (lowpassValue));
    lowpassFilter.setCutoff (cutoff);
    cutoff = highpassFilter.cutoff;
    setIfFinite (cutoff, load (highpassValue));
    highpassFilter.setCutoff (cutoff);

    const float preDelayMs = load (preDelayValue);
    if (std::isfinite (preDelayMs))
        preDelay.time.target = static_cast<float> (static_cast<double> (preDelayMs) * sampleRate * 0.001);

    vibrato.setBlockTargets (coreSampleRate, load (modulateValue) != 0.0f);

    float driveAmount = drive.drive.target;
    setIfFinite (driveAmount, load (driveValue));
    drive.setBlockTargets (driveAmount);

    for (auto [gain, value] : { std::pair { &inputGain, inputGainValue }, std::pair { &outputGain, outputGainValue } })
    {
        const float db = load (value);
        if (std::isfinite (db))
            gain->gain.target = Gain::fromDecibels (db);
    }

    setIfFinite (width.amount.target, load (widthValue));

    // The tail follows the head's 2048 samples, less 4 ms of overlap and less
    // the vibrato's centre delay; the dry path waits for the reported latency.
    tailAlignDelay.delay = static_cast<float> (2048.0 - 4.0 * 0.001 * coreSampleRate - 20.45 * 0.001 * coreSampleRate);
    dryDelay.delay = static_cast<float> (1.5 * 0.001 * sampleRate);
}

StereoSample AudioPluginAudioProcessor::coreSample (StereoSample h, const CoreRate& rates) noexcept
{
    // The reverb core, at the bank rate: every host sample when the factor is
    // 1, else every factor-th sample of the band-limited input, with zeros
    // between (zero-stuffed back to the host rate).
    StereoSample core;
    if (decimationCounter == 0)
    {
        const StereoSample head { headLeft.processed (h.left), headRight.processed (h.right) };
        const StereoSample tail { tailLeft.processed (h.left), tailRight.processed (h.right) };
        const StereoSample v = vibrato.processed (tailAlignDelay.processed (tail));
        core = v + head;
        if (rates.gain != 1.0f)
            core = core * rates.gain;
    }
    if (++decimationCounter >= rates.factor)
        decimationCounter = 0;
    return core;
}

// The chain of one sample, stage after stage: band limit, core, image filter
// (the last two only when the factor is above 1), input gain, width, drive,
// tone filters, pre-delay, mix with the delayed dry signal, output gain and
// bypass. Each stage keeps its own state and sees its samples in order, so
// running one stage over the whole chunk before the next gives exactly the
// per-sample result, while each stage's recursion runs in a short loop the
// processor can overlap from sample to sample.
void AudioPluginAudioProcessor::processChunk (StereoSample* samples, int numSamples, const CoreRate& rates) noexcept
{
    jassert (numSamples <= chunkSize);
    const bool multirate = rates.factor != 1;
    std::array<StereoSample, chunkSize> wet;

    std::copy (samples, samples + numSamples, wet.begin());
    if (multirate)
        processRun (antiAliasFilter, wet.data(), numSamples);
    for (int i = 0; i < numSamples; ++i)
        wet[(size_t) i] = coreSample (wet[(size_t) i], rates);
    if (multirate)
        processRun (antiImageFilter, wet.data(), numSamples);

    // Everything from here runs at the host rate.
    for (int i = 0; i < numSamples; ++i)
        wet[(size_t) i] = width.processed (inputGain.processed (wet[(size_t) i] * 0.06309573f * 0.71f));
    for (int i = 0; i < numSamples; ++i)
        wet[(size_t) i] = drive.processed (wet[(size_t) i]);
    for (int i = 0; i < numSamples; ++i)
        wet[(size_t) i] = highpassFilter.processed (lowpassFilter.processed (wet[(size_t) i]));
    for (int i = 0; i < numSamples; ++i)
        wet[(size_t) i] = preDelay.processed (wet[(size_t) i]);

    for (int i = 0; i < numSamples; ++i)
    {
        const StereoSample x = samples[i];
        const StereoSample out = outputGain.processed (mix.processed (wet[(size_t) i], dryDelay.processed (x)));
        samples[i] = bypassCrossfade.processed (out, x);
    }
}

void AudioPluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    const auto rates = coreRate();

    setBlockTargets (getSampleRate(), rates.rate);
    switch_ir (numSamples);
    publishLevels (buffer, inputLevel);

    // Nothing runs before the delay lines exist (a host must prepare first).
    const bool prepared = dryDelay.capacity > 0.0f;
    if (numSamples > 0 && numChannels > 0 && prepared)
    {
        // A one-channel buffer is read as both sides; the right result is written last.
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (numChannels >= 2 ? 1 : 0);
        std::array<StereoSample, chunkSize> chunk;
        for (int start = 0; start < numSamples; start += chunkSize)
        {
            const int n = std::min (chunkSize, numSamples - start);
            for (int i = 0; i < n; ++i)
                chunk[(size_t) i] = { sanitised (left[start + i]), sanitised (right[start + i]) };
            processChunk (chunk.data(), n, rates);
            for (int i = 0; i < n; ++i)
            {
                left[start + i] = chunk[(size_t) i].left;
                right[start + i] = chunk[(size_t) i].right;
            }
        }
    }

    publishLevels (buffer, outputLevel);
}
