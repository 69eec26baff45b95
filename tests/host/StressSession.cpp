#include "StressSession.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace StressSession
{
namespace
{
constexpr double rates[] = { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
constexpr int maxBlockSizes[] = { 1, 64, 512, 1000, 4096, 8192, 8192, 8192 };

float decibelsOf (juce::AudioProcessor& processor, const juce::String& name, float fallback)
{
    for (auto* p : processor.getParameters())
        if (p->getName (64) == name)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                return ranged->convertFrom0to1 (ranged->getValue());
            else
                return juce::jmap (p->getValue(), -18.0f, 18.0f); // hosted: the gains span -18..18 dB
    return fallback;
}

class Runner
{
public:
    Runner (juce::AudioProcessor& p, const Options& o) : processor (p), options (o), random ((juce::int64) o.seed) {}

    Report run()
    {
        prepare();
        for (step = 0; step < options.steps && report.faults.size() < 5; ++step)
        {
            const int action = random.nextInt (100);
            if (action < 4)
                prepare();
            else if (action < 6)
                release();
            else if (action < 10)
                restoreState();
            else if (action < 13)
                loadPreset();
            else
            {
                if (action < 40)
                    automate();
                processOneBlock();
            }
        }
        processor.releaseResources();
        return report;
    }

private:
    juce::AudioProcessor& processor;
    const Options& options;
    juce::Random random;
    Report report;
    int step = 0;
    bool prepared = false;
    bool firstBlock = false;
    int maxBlock = 0, channels = 2;
    double rate = 48000.0;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

    // The gains glide to a new value over a few hundred samples: the bound follows the largest
    // value set until 4096 samples have passed without a change.
    struct GainPeak
    {
        float last = 18.0f, peak = 18.0f;
        std::int64_t samplesSinceChange = 0;

        float update (float now, int blockSize)
        {
            if (now != last)
            {
                peak = juce::jmax (peak, now, last);
                last = now;
                samplesSinceChange = 0;
            }
            const float result = peak;
            samplesSinceChange += blockSize;
            if (samplesSinceChange > 4096)
                peak = now;
            return result;
        }
    };
    GainPeak inputGainPeak, outputGainPeak;

    // ORVEX_STRESS_TRACE=1 prints every action, to follow a failing seed.
    const bool tracing = juce::SystemStats::getEnvironmentVariable ("ORVEX_STRESS_TRACE", {}).isNotEmpty();

    void trace (const juce::String& text)
    {
        if (tracing)
            std::fprintf (stderr, "step %d: %s\n", step, text.toRawUTF8());
    }

    void fault (const juce::String& text)
    {
        report.faults.add ("step " + juce::String (step) + ": " + text);
    }

    void prepare()
    {
        if (prepared && random.nextBool())
            release();
        rate = rates[random.nextInt ((int) std::size (rates))];
        maxBlock = maxBlockSizes[random.nextInt ((int) std::size (maxBlockSizes))];
        channels = random.nextInt (4) == 0 ? 1 : 2;
        if (! prepared)
        {
            juce::AudioProcessor::BusesLayout layout;
            const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            if (! processor.setBusesLayout (layout))
                channels = processor.getTotalNumOutputChannels();
        }
        else
            channels = processor.getTotalNumOutputChannels(); // layouts change only while released
        trace ("prepare " + juce::String (rate) + " Hz, " + juce::String (maxBlock) + " samples, "
               + juce::String (channels) + " channels");
        // Only prepareToPlay, which sets the rate and size itself: JUCE's VST3 host side would
        // skip a re-prepare while active whose details were set beforehand (the plug-in then
        // keeps its old rate; the test of oversized blocks covers that case).
        processor.prepareToPlay (rate, maxBlock);
        prepared = true;
        ++report.prepares;
        buffer.setSize (juce::jmax (2, channels), maxBlock);
        firstBlock = true;
    }

    // Hosts learn a changed latency asynchronously (a restart request, an output port after the
    // first run), so it is read back after the first block and the host's catching up.
    void checkLatency()
    {
        const int expected = static_cast<int> (rate * 0.001 * 1.5);
        // A busy message thread may take a while to come round: up to about two seconds.
        for (int wait = 0; options.settle && wait < 100; ++wait)
        {
            options.settle();
            if (processor.getLatencySamples() == expected)
                break;
        }
        if (processor.getLatencySamples() != expected)
            fault ("latency " + juce::String (processor.getLatencySamples()) + " at " + juce::String (rate)
                   + " Hz, expected " + juce::String (expected));
    }

    void release()
    {
        trace ("release");
        processor.releaseResources();
        prepared = false;
        ++report.releases;
    }

    // Every parameter, or a few, to a range end or anywhere in between.
    void automate()
    {
        const auto& parameters = processor.getParameters();
        const bool all = random.nextInt (8) == 0;
        for (auto* p : parameters)
        {
            if (! all && random.nextInt (4) != 0)
                continue;
            const int pick = random.nextInt (4);
            const float value = pick == 0 ? 0.0f : pick == 1 ? 1.0f : random.nextFloat();
            p->setValueNotifyingHost (value);
        }
    }

    void restoreState()
    {
        trace ("state save and restore");
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        automate();
        if (random.nextBool())
        {
            // A damaged copy must be ignored like any unreadable state.
            juce::MemoryBlock damaged (saved);
            if (damaged.getSize() > 0)
                damaged[(size_t) random.nextInt ((int) damaged.getSize())] ^= (char) (1 + random.nextInt (255));
            processor.setStateInformation (damaged.getData(), (int) damaged.getSize());
        }
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        ++report.stateRestores;
    }

    void loadPreset()
    {
        if (! options.loadPreset)
            return;
        trace ("preset load");
        options.loadPreset (random.nextInt (1 << 20));
        ++report.presetLoads;
    }

    void processOneBlock()
    {
        if (! prepared)
            prepare();
        const int n = random.nextInt (8) == 0 ? 0 : random.nextInt (maxBlock + 1);
        const float inGain = inputGainPeak.update (decibelsOf (processor, "Input Gain", 18.0f), n);
        const float outGain = outputGainPeak.update (decibelsOf (processor, "Output Gain", 18.0f), n);

        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        const int kind = random.nextInt (3);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, kind == 0 ? 0.0f : kind == 1 ? random.nextFloat() * 2.0f - 1.0f
                                                                      : (i % 97 == 0 ? 1.0f : 0.0f));
        trace ("block of " + juce::String (n));
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, n);

        if (options.countAllocations && ! firstBlock)
        {
            const auto count = options.countAllocations ([&] { processor.processBlock (view, midi); });
            if (count != 0)
                fault (juce::String ((int) count) + " allocations in a block of " + juce::String (n));
        }
        else
            processor.processBlock (view, midi);
        ++report.blocks;
        report.samples += n;
        if (std::exchange (firstBlock, false))
            checkLatency();

        const float bound = outputBound (inGain, outGain);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                if (const float s = view.getSample (ch, i); ! std::isfinite (s) || std::abs (s) > bound)
                {
                    fault ("sample " + juce::String (s) + " at " + juce::String (rate) + " Hz, block of "
                           + juce::String (n) + ", bound " + juce::String (bound));
                    return;
                }
    }
};
} // namespace

float outputBound (float inputGainDb, float outputGainDb)
{
    // Dry path at unity; the wet sum is scaled by -24 dB, 0.71 and the input gain; 160 leaves room
    // for the impulse responses' gain and the drive's compensation (full-scale noise or a unit
    // impulse every 97 samples, the whole response playing from the first block after a
    // prepare, meets the densest plates' strongest modes: up to about 127 times full scale);
    // 2 for the width stage. The bypass crossfade adds at most the unprocessed input (1).
    const auto gain = [] (float db) { return std::pow (10.0f, 0.05f * db); };
    const float dry = 1.0f;
    const float wet = 0.06309573f * 0.71f * gain (inputGainDb) * 160.0f;
    return gain (outputGainDb) * (dry + wet) * 2.0f + 1.0f;
}

Report run (juce::AudioProcessor& processor, const Options& options) { return Runner (processor, options).run(); }
} // namespace StressSession
