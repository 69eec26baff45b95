// What a host hears around the reported latency: bypassed, the plug-in passes its input exactly
// as late as it says, and gliding in and out of bypass mixes aligned copies.
#include "HostHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using HostHarness::Format;

namespace
{
void setPlain (juce::AudioProcessorParameter& p, float normalised) { p.setValueNotifyingHost (normalised); }

// Runs a stereo signal through in blocks; returns the left output.
std::vector<float> run (juce::AudioPluginInstance& plugin, const std::vector<float>& input, int blockSize,
                        const std::function<void (int block)>& beforeBlock = {})
{
    std::vector<float> output (input.size());
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (size_t start = 0, block = 0; start < input.size(); start += (size_t) blockSize, ++block)
    {
        if (beforeBlock)
            beforeBlock ((int) block);
        const int n = (int) std::min ((size_t) blockSize, input.size() - start);
        buffer.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            std::copy_n (input.data() + start, n, buffer.getWritePointer (c));
        plugin.processBlock (buffer, midi);
        std::copy_n (buffer.getReadPointer (0), n, output.data() + start);
    }
    return output;
}

std::vector<float> noise (size_t length)
{
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    std::vector<float> x (length);
    for (auto& s : x)
        s = d (rng);
    return x;
}
} // namespace

// The plug-in's "Bypass" parameter and the host's own bypass both give the input delayed by
// exactly the reported latency, sample for sample.
TEST (LatencyTrueBypass, BypassedOutputIsTheInputDelayedByTheReportedLatency)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (bool hostBypass : { false, true })
        {
            SCOPED_TRACE (juce::String (rate) + (hostBypass ? " Hz, host bypass" : " Hz, Bypass parameter"));
            auto plugin = HostHarness::load (Format::vst3, rate, 512);
            ASSERT_NE (plugin, nullptr);
            auto* bypass = hostBypass ? plugin->getBypassParameter() : &HostHarness::parameter (*plugin, "Bypass");
            ASSERT_NE (bypass, nullptr);
            setPlain (*bypass, 1.0f);
            HostHarness::prepareStereo (*plugin, rate, 512);
            // The VST3 announces a latency change through the message thread, which may be slow to come round.
            const int latency = (int) (rate * 0.0015);
            for (int wait = 0; wait < 100 && plugin->getLatencySamples() != latency; ++wait)
                HostHarness::pumpMessages();
            ASSERT_EQ (plugin->getLatencySamples(), latency);

            // The glide toward the bypassed side ends once its weight has decayed to nothing.
            run (*plugin, noise (20000), 512);
            const auto input = noise (8192);
            const auto output = run (*plugin, input, 512);
            int mismatches = 0;
            for (size_t i = (size_t) latency; i < input.size(); ++i)
                mismatches += output[i] != input[i - (size_t) latency];
            EXPECT_EQ (mismatches, 0);
            plugin->releaseResources();
        }
}

// With the reverb silent (Mix 0), gliding into bypass and back mixes two copies of the input that
// line up: a sine keeps its level, where copies 1.5 ms apart would cancel at 1 kHz.
TEST (LatencyTrueBypass, TheGlideMixesAlignedCopies)
{
    const double rate = 48000.0;
    auto plugin = HostHarness::load (Format::vst3, rate, 480);
    ASSERT_NE (plugin, nullptr);
    setPlain (HostHarness::parameter (*plugin, "Mix"), 0.0f);
    HostHarness::prepareStereo (*plugin, rate, 480);

    std::vector<float> sine ((size_t) rate);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * (double) i / rate);

    auto& bypass = HostHarness::parameter (*plugin, "Bypass");
    const auto output = run (*plugin, sine, 480, [&] (int block) {
        if (block == 20)
            setPlain (bypass, 1.0f);
        if (block == 40)
            setPlain (bypass, 0.0f);
    });

    // Level per period of the sine, from the first full one after the latency.
    const double steady = 0.5 / std::sqrt (2.0);
    double worst = 0.0;
    for (size_t start = 96; start + 48 <= output.size(); start += 48)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + 48; ++i)
            sum += (double) output[i] * output[i];
        worst = std::max (worst, std::abs (20.0 * std::log10 (std::sqrt (sum / 48.0) / steady)));
    }
    EXPECT_LT (worst, 0.1);
}
