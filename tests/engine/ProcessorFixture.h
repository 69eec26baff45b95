#pragma once

#include "plugin/ParameterLayout.h"
#include "plugin/OrvexPlateProcessor.h"
#include "engine/ReverbEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace EngineTest
{
using Processor = OrvexPlateProcessor;

// The reverb core's loading state behind a processor.
inline const orvex::ReverbCore& core (const Processor& p) { return p.engine().core(); }

// Stereo audio as two channels of samples.
struct Audio
{
    std::vector<float> left, right;

    explicit Audio (size_t length = 0) : left (length), right (length) {}
    size_t size() const { return left.size(); }
};

// The tests' processors render offline, as the renderer does: an entry not yet decoded is
// decoded in the block that selects it, so the output never depends on the loader's timing.
// (The loader's own path in real time is tested on its own.)
inline std::unique_ptr<Processor> makeProcessor()
{
    auto p = std::make_unique<Processor>();
    p->setNonRealtime (true);
    return p;
}

inline void setParameter (Processor& p, const char* id, float plainValue)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Settings that leave the reverb as recorded: wet only, no modulation,
// filters at their ends, no pre-delay.
inline void setNeutral (Processor& p)
{
    setParameter (p, ParameterIds::mix, 1.0f);
    setParameter (p, ParameterIds::modulate, 0.0f);
    setParameter (p, ParameterIds::lowpass, 20000.0f);
    setParameter (p, ParameterIds::highpass, 20.0f);
    setParameter (p, ParameterIds::preDelay, 0.0f);
    setParameter (p, ParameterIds::width, 1.0f);
    setParameter (p, ParameterIds::drive, 1.0f);
}

inline std::unique_ptr<Processor> makePrepared (double sampleRate, void (*configure) (Processor&) = nullptr)
{
    auto p = makeProcessor();
    if (configure != nullptr)
        configure (*p);
    p->prepareToPlay (sampleRate, 512);
    return p;
}

// Processes `audio` in place in blocks of `blockSize` samples.
inline void process (Processor& p, Audio& audio, int blockSize = 512)
{
    juce::MidiBuffer midi;
    for (size_t start = 0; start < audio.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, audio.size() - start);
        float* channels[] = { audio.left.data() + start, audio.right.data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, n);
        p.processBlock (buffer, midi);
    }
}

// An engine built directly, with a bank of its own that a test may rewrite, and its
// parameters as plain values.
struct OwnEngine
{
    std::shared_ptr<orvex::ImpulseResponseBank> bank;
    std::unique_ptr<orvex::ReverbEngine> engine = std::make_unique<orvex::ReverbEngine>();
    orvex::ParameterValues values = orvex::ParameterValues::defaults();

    explicit OwnEngine (double sampleRate) : bank (std::make_shared<orvex::ImpulseResponseBank> (sampleRate))
    {
        engine->prepare (sampleRate, 512, bank);
        engine->setOffline (true); // as makeProcessor's
    }

    // The settings of setNeutral.
    void setNeutral()
    {
        using orvex::Parameter;
        values[Parameter::mix] = 1.0f;
        values[Parameter::modulate] = 0.0f;
        values[Parameter::lowpass] = 20000.0f;
        values[Parameter::highpass] = 20.0f;
        values[Parameter::preDelay] = 0.0f;
        values[Parameter::width] = 1.0f;
        values[Parameter::drive] = 1.0f;
    }

    void process (Audio& audio, int blockSize = 512)
    {
        for (size_t start = 0; start < audio.size(); start += (size_t) blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, audio.size() - start);
            engine->process (audio.left.data() + start, audio.right.data() + start, n, values);
        }
    }

    Audio processSilence (size_t length, int blockSize = 512)
    {
        Audio audio (length);
        process (audio, blockSize);
        return audio;
    }
};

// Processes `length` samples of silence and returns the output.
inline Audio processSilence (Processor& p, size_t length, int blockSize = 512)
{
    Audio audio (length);
    process (p, audio, blockSize);
    return audio;
}

inline Audio noise (size_t length, float level, unsigned seed = 1)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-level, level);
    Audio audio (length);
    for (size_t i = 0; i < length; ++i)
    {
        audio.left[i] = d (rng);
        audio.right[i] = d (rng);
    }
    return audio;
}

inline double rms (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min (to, x.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

inline size_t peakIndex (const std::vector<float>& x)
{
    size_t best = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}
} // namespace EngineTest
